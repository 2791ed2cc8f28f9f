// The host's progress and cancel callbacks, called the way every probe
// filter calls them: only when they are code, and through the thunk that
// compares the stack pointer and EBX, ESI and EDI across the call, so that
// a callback in the C convention (which leaves its arguments on the stack)
// is reported instead of corrupting the probe's frame.
#pragma once

#include "kelpo/kelpo_plugin.h"

#include <optional>
#include <string>

// Reports `position` of `total`; false when the callback is missing or was
// found faulty (reported once).
bool ReportProgressChecked(const kelFilterContext &context, int32_t position, int32_t total, const char *text,
                           const std::string &filter);

// The host's answer, with anything but 0 or 1 reported; nothing when there
// is no callback to ask or it cannot be called.
std::optional<int32_t> AskCancelChecked(const kelFilterContext &context, const std::string &filter);

// True for null or an address in executable memory; a finding otherwise.
bool CheckCallbackAddress(const void *callback, const char *name, const std::string &filter);

// The findings of this load of the probe and the number of calls it has
// seen. Every call into the probe counts once and rewrites the report file
// whole as it ends, so that the file stays readable whatever the host does
// next. Safe to use from any thread.
#pragma once

#include "probe/report/probe_codes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// `filter` is the filter's id, or empty for the plug-in as a whole.
void AddFinding(Severity severity, ProbeCode code, const std::string &filter, const std::string &message);

// One more call seen; the report file is rewritten (a file that cannot be
// written is left as it was: the probe has no one to tell).
void CountCallAndWrite() noexcept;

// "N errors, M warnings in K calls", then the first `firstFindings`
// findings, a line each.
std::string ReportSummary(size_t firstFindings);

// "0x0012ABCD", for handles and addresses in messages.
std::string Hex(const void *address);
std::string Hex(uint32_t value);

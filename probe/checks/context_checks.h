// What PROBE_CONTEXT checks of the context a host passes, past its size:
// each check reports what it finds under the filter's id.
#pragma once

#include "kelpo/kelpo_plugin.h"

#include <string>

// A live, bottom-up device-independent section, rows padded to 4 bytes;
// for 1, 4 and 8 bits, a live palette beside it.
void CheckImageAndPalette(const kelFilterContext &context, const std::string &filter);
// Null, or a readable string terminated within 32767 characters.
void CheckFileName(const kelFilterContext &context, const std::string &filter);

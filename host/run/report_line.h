// The one form of kelhost's messages on stderr: "kelhost: TEXT" on a line
// of its own, flushed at once, since the process may be ended right after,
// and after whatever stdout holds.
#pragma once

#include <string>

void ReportLine(const std::string &text);

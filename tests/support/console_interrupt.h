// kelhost in a console of its own, sent Ctrl+C as a user presses it: the
// test attaches to that console for each press, so that only kelhost gets
// the event. Standard error goes to a file, read back once kelhost ends.
#pragma once

#include "host_process.h"

#include <string>
#include <vector>

// Starts kelhost with `args`, waits `firstPressMs`, presses Ctrl+C `presses`
// times `betweenMs` apart, and waits at most `timeoutMs` for it to end.
// `scratch` holds the file that catches standard error.
ProcessResult RunHostWithCtrlC(const std::vector<std::string> &args, const ScratchDir &scratch, int presses,
                               unsigned long firstPressMs, unsigned long betweenMs, unsigned long timeoutMs);

// kelhost in a console of its own, sent Ctrl+C as a user presses it: the
// test attaches to that console for each press, so that only kelhost gets
// the event. Standard error goes to a file of its own, read back once
// kelhost ends.
#pragma once

#include "host_process.h"

#include <string>
#include <vector>

// Starts kelhost with `args`, waits `firstPressMs`, presses Ctrl+C `presses`
// times `betweenMs` apart, and waits at most `timeoutMs` for it to end.
ProcessResult RunHostWithCtrlC(const std::vector<std::string> &args, int presses, unsigned long firstPressMs,
                               unsigned long betweenMs, unsigned long timeoutMs);

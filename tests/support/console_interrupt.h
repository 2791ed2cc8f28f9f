// kelhost in a console of its own, sent Ctrl+C as a user presses it: the
// test attaches to that console for each press, so that only kelhost gets
// the event. Standard error goes to a file of its own, read back once
// kelhost ends.
#pragma once

#include "tests/support/host_process.h"

#include <string>
#include <vector>

// Starts kelhost with `args` on a plug-in whose filter says when it runs
// (fault_hang), waits until it does, presses Ctrl+C `presses` times
// `betweenMs` apart, and waits at most `timeoutMs` for it to end. A press
// before the filter ran would meet kelhost without its handler, and a
// fixed wait for the filter is too short on a busy machine.
ProcessResult RunHostWithCtrlC(const std::vector<std::string> &args, int presses, unsigned long betweenMs,
                               unsigned long timeoutMs);

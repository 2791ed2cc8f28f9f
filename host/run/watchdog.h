// Ends the process with status 6 when a time limit runs out: the one way to
// stop a plug-in that never returns, in its library entry or in a filter.
// Nothing has been written by then, since outputs are written only after
// the watchdog is stopped.
#pragma once

#include <windows.h>

#include <string>

class Watchdog {
public:
    // No limit when `seconds` is 0. Limits set together each run on their
    // own: the first to run out ends the process.
    Watchdog(unsigned seconds, const std::string &activity);
    // Stops watching: no time-out of this limit can come after it returns.
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    friend class WatchThread;

    unsigned seconds_;
    std::string activity_;
    ULONGLONG deadline_ = 0;
};

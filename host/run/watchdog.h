// Ends the process with status 6 when a time limit runs out: the one way to
// stop a plug-in that never returns, in its library entry or in a filter.
// Nothing has been written by then, since outputs are written only after
// the watchdog is stopped.
#pragma once

#include <windows.h>

#include <string>

class Watchdog {
public:
    // No limit when `seconds` is 0. A limit set while another is running
    // replaces it until this one stops.
    Watchdog(unsigned seconds, const std::string &activity);
    // Stops watching.
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    friend class WatchThread;

    unsigned seconds_;
    std::string activity_;
    ULONGLONG deadline_ = 0;
    Watchdog *outer_ = nullptr; // the limit this one replaces while it runs
};

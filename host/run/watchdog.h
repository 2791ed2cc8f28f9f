// Ends the process with status 6 when a time limit runs out: the one way to
// stop a plug-in that never returns, in its library entry or in a filter.
// Nothing has been written by then, since outputs are written only after
// the watchdog is stopped.
#pragma once

#include "kernel_handle.h"

#include <string>

class Watchdog {
public:
    // No limit when `seconds` is 0.
    Watchdog(unsigned seconds, const std::string &activity);
    // Stops watching; the thread is gone when this returns.
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    static DWORD WINAPI Watch(void *self);

    unsigned seconds_;
    std::string activity_;
    KernelHandle stop_;
    KernelHandle started_;
    KernelHandle thread_;
};

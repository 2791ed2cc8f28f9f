#include "watchdog.h"

#include "exit_status.h"

#include <cstdio>

Watchdog::Watchdog(unsigned seconds, const std::string &activity)
    : seconds_(seconds), activity_(activity), stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      started_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
    if (seconds_ == 0)
        return;
    thread_.reset(CreateThread(nullptr, 0, Watch, this, 0, nullptr));
    // A new thread first passes through the libraries' thread entries under
    // the loader lock; it must be past them before a library entry that
    // never returns holds that lock for ever.
    if (thread_)
        WaitForSingleObject(started_.get(), INFINITE);
}

Watchdog::~Watchdog()
{
    if (thread_) {
        SetEvent(stop_.get());
        WaitForSingleObject(thread_.get(), INFINITE);
    }
}

DWORD WINAPI Watchdog::Watch(void *self)
{
    auto *watchdog = static_cast<Watchdog *>(self);
    SetEvent(watchdog->started_.get());
    if (WaitForSingleObject(watchdog->stop_.get(), watchdog->seconds_ * 1000u) != WAIT_TIMEOUT)
        return 0;
    std::fprintf(stderr, "kelhost: timed out after %u s %s; nothing written\n", watchdog->seconds_,
                 watchdog->activity_.c_str());
    std::fflush(stderr);
    // Not ExitProcess: it would call the plug-in's library entry again, under
    // a loader lock that a hung entry may hold.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ToExitCode(ExitStatus::TimedOut)));
    return 0;
}

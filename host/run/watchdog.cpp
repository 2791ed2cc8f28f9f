#include "run/watchdog.h"

#include "run/exit_status.h"
#include "win32/kernel_handle.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

// One thread watches every limit of the process, from the first limit set
// on. A thread for each limit cost a batch's worker a thread for every
// file, and under Wine some twenty requests to the server that all the
// workers share.
class WatchThread {
public:
    // Never deleted: the thread waits on its members until the process ends.
    static WatchThread &Get()
    {
        static WatchThread *const thread = new WatchThread;
        return *thread;
    }

    // The thread is woken only when the new limit runs out before the time
    // it already waits for. A batch's worker sets the same limit for each
    // file, each running out later than the last: the thread sleeps on
    // through them, where waking it cost some six requests to the server
    // for every file.
    void Add(const Watchdog &limit)
    {
        bool sooner = false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            running_.push_back(&limit);
            sooner = limit.deadline_ < wakeAt_;
        }
        if (sooner)
            SetEvent(changed_.get());
    }

    // The thread is not woken: at the time it waits for it looks again, and
    // finds this limit gone.
    void Remove(const Watchdog &limit)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        running_.erase(std::find(running_.begin(), running_.end(), &limit));
    }

private:
    WatchThread()
        : changed_(CreateEventA(nullptr, FALSE, FALSE, nullptr)), started_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        thread_.reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
        // A new thread first passes through the libraries' thread entries
        // under the loader lock; it must be past them before a library entry
        // that never returns holds that lock for ever.
        if (thread_)
            WaitForSingleObject(started_.get(), INFINITE);
    }

    static bool EndsEarlier(const Watchdog *a, const Watchdog *b) { return a->deadline_ < b->deadline_; }

    static DWORD WINAPI Run(void *self)
    {
        auto *watch = static_cast<WatchThread *>(self);
        SetEvent(watch->started_.get());
        for (;;)
            watch->WaitForChangeOrEnd();
    }

    // Until the limit that runs out first, or until one that runs out
    // sooner is added.
    void WaitForChangeOrEnd()
    {
        DWORD wait = INFINITE;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            wakeAt_ = kNever;
            const auto first = std::min_element(running_.begin(), running_.end(), EndsEarlier);
            if (first != running_.end()) {
                const ULONGLONG now = GetTickCount64();
                if (now >= (*first)->deadline_)
                    End(**first);
                wakeAt_ = (*first)->deadline_;
                wait = static_cast<DWORD>(std::min<ULONGLONG>(wakeAt_ - now, INFINITE - 1));
            }
        }
        WaitForSingleObject(changed_.get(), wait);
    }

    [[noreturn]] static void End(const Watchdog &limit)
    {
        std::fflush(stdout); // as ReportLine does: what stdout holds was printed first
        std::fprintf(stderr, "kelhost: timed out after %u s %s; nothing written\n", limit.seconds_,
                     limit.activity_.c_str());
        std::fflush(stderr);
        // Not ExitProcess: it would call the plug-in's library entry again,
        // under a loader lock that a hung entry may hold.
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ToExitCode(ExitStatus::TimedOut)));
        for (;;)
            Sleep(INFINITE);
    }

    static constexpr ULONGLONG kNever = ~0ULL;

    std::mutex lock_;
    std::vector<const Watchdog *> running_;
    ULONGLONG wakeAt_ = kNever; // when the thread's wait ends by itself
    KernelHandle changed_;
    KernelHandle started_;
    KernelHandle thread_;
};

Watchdog::Watchdog(unsigned seconds, const std::string &activity)
    : seconds_(seconds), activity_(activity), deadline_(GetTickCount64() + seconds * 1000ull)
{
    if (seconds_ != 0)
        WatchThread::Get().Add(*this);
}

Watchdog::~Watchdog()
{
    if (seconds_ != 0)
        WatchThread::Get().Remove(*this);
}

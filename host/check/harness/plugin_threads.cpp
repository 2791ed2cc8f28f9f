/*
 * Finds threads that outlast a call in two ways: from handles stored by RecordPluginThread, and by
 * comparing two ProcessThreads snapshots. Both checks give the threads a shared grace period and
 * return the ids still running, which SuspendThreads or EndThreads can then take. g_lock guards
 * the recorded handles, and is held during the wait, so recording from another thread may block
 * for that long.
 */
#include "check/harness/plugin_threads.h"

#include "win32/kernel_handle.h"

#include <tlhelp32.h>

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_lock;
std::vector<KernelHandle> g_recorded;

// True when the thread has not ended by `deadline`.
bool RunsUntil(HANDLE thread, ULONGLONG deadline)
{
    const ULONGLONG now = GetTickCount64();
    // Past the deadline the wait is 0, a mere poll. With a grace of 200 ms, two stuck threads cost
    // about 200 ms together, not 400.
    const DWORD wait = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    return WaitForSingleObject(thread, wait) == WAIT_TIMEOUT;
}

} // namespace

std::set<DWORD> ProcessThreads()
{
    std::set<DWORD> threads;
    const KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot)
        return threads;
    THREADENTRY32 entry = {};
    // Thread32First fails unless dwSize is set. The snapshot covers the whole system, hence the
    // filter on the owning process below.
    entry.dwSize = sizeof(entry);
    const DWORD process = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == process)
            threads.insert(entry.th32ThreadID);
    }
    return threads;
}

void RecordPluginThread(HANDLE thread)
{
    // A handle of our own stays valid after the caller closes its copy; the query right is there
    // for GetThreadId.
    HANDLE own = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (thread == nullptr ||
        !DuplicateHandle(process, thread, process, &own, SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0))
        return;
    std::lock_guard<std::mutex> lock(g_lock);
    g_recorded.emplace_back(own);
}

std::vector<DWORD> PluginThreadsStillRunning(DWORD graceMs)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const ULONGLONG deadline = GetTickCount64() + graceMs;
    std::vector<DWORD> running;
    for (const KernelHandle &thread : g_recorded) {
        if (RunsUntil(thread.get(), deadline))
            running.push_back(GetThreadId(thread.get()));
    }
    // Those that ended are no longer watched.
    g_recorded.erase(
        std::remove_if(g_recorded.begin(), g_recorded.end(),
                       [](const KernelHandle &thread) { return WaitForSingleObject(thread.get(), 0) != WAIT_TIMEOUT; }),
        g_recorded.end());
    return running;
}

std::vector<DWORD> NewThreadsStillRunning(const std::set<DWORD> &before, const std::set<DWORD> &now, DWORD graceMs)
{
    const ULONGLONG deadline = GetTickCount64() + graceMs;
    std::vector<DWORD> running;
    for (DWORD id : now) {
        if (before.count(id) != 0)
            continue;
        // A thread that has ended since the snapshot may no longer open, and is then passed over.
        const KernelHandle thread(OpenThread(SYNCHRONIZE, FALSE, id));
        if (thread && RunsUntil(thread.get(), deadline))
            running.push_back(id);
    }
    return running;
}

void SuspendThreads(const std::vector<DWORD> &threads)
{
    for (DWORD id : threads) {
        const KernelHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, id));
        if (thread)
            SuspendThread(thread.get());
    }
}

void EndThreads(const std::vector<DWORD> &threads)
{
    for (DWORD id : threads) {
        const KernelHandle thread(OpenThread(THREAD_TERMINATE | SYNCHRONIZE, FALSE, id));
        // TerminateThread only starts the ending, so up to a second is allowed for each thread to
        // be gone.
        if (thread && TerminateThread(thread.get(), 1))
            WaitForSingleObject(thread.get(), 1000);
    }
}

// The threads of the plug-in. A filter runs wholly on the thread it is
// called on, and the plug-in starts no thread: one still running once a
// call has returned, or once the library has unloaded, would call back or
// write pixels into memory that is no longer the host's, or run code that is
// no longer loaded.
//
// Threads the plug-in starts through its imports (CreateThread,
// _beginthreadex, _beginthread) are recorded as they start, at no cost per
// call; those its library entry starts before the imports are redirected
// are found by listing the process's threads around the load.
#pragma once

#include <windows.h>

#include <set>
#include <vector>

// Every thread of this process now: a listing that costs about 10 ms.
std::set<DWORD> ProcessThreads();

// From the wrappers: a thread the plug-in started.
void RecordPluginThread(HANDLE thread);

// Threads still running after waiting up to `graceMs` for them to end: of
// those recorded, or of those in `now` but not in `before`.
std::vector<DWORD> PluginThreadsStillRunning(DWORD graceMs);
std::vector<DWORD> NewThreadsStillRunning(const std::set<DWORD> &before, const std::set<DWORD> &now, DWORD graceMs);

// Stops threads where they are: those that would run on into a library about
// to be unloaded.
void SuspendThreads(const std::vector<DWORD> &threads);

// Ends threads the plug-in left behind, so that they cannot run into what
// the checker frees next; a real host could not do even that.
void EndThreads(const std::vector<DWORD> &threads);

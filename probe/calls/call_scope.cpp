#include "probe/calls/call_scope.h"

#include "probe/report/probe_report.h"

#include <windows.h>

#include <atomic>

namespace {

// The thread of the first filter call, and the thread inside a filter or
// hook call right now (0: none). Nested calls on one thread (a box's modal
// loop running a hook, say) are the host's right. The dialog hooks have
// their own rule (the dialog's thread), which their filter checks.
std::atomic<DWORD> g_firstFilterThread{0};
std::atomic<DWORD> g_insideThread{0};
thread_local int t_depth = 0;

void CheckFilterThread(DWORD self, const std::string &filter)
{
    DWORD none = 0;
    g_firstFilterThread.compare_exchange_strong(none, self);
    const DWORD first = g_firstFilterThread;
    if (first != self)
        AddFinding(Severity::Warning, ProbeCode::WrongThread, filter,
                   "a filter call on thread " + std::to_string(self) + " after the first filter calls came on thread " +
                       std::to_string(first) +
                       ": the interface allows it, but plug-ins that keep state between calls seldom expect it");
}

void CheckOverlap(DWORD self, const std::string &filter)
{
    DWORD idle = 0;
    if (t_depth == 0 && !g_insideThread.compare_exchange_strong(idle, self))
        AddFinding(Severity::Error, ProbeCode::WrongThread, filter,
                   "a call on thread " + std::to_string(self) + " while thread " + std::to_string(idle) +
                       " was still inside the plug-in: calls must not overlap");
}

} // namespace

CallScope::CallScope(CallKind kind, const std::string &filter) : kind_(kind)
{
    const DWORD self = GetCurrentThreadId();
    if (kind_ == CallKind::Filter)
        CheckFilterThread(self, filter);
    if (kind_ != CallKind::EntryPoint) {
        CheckOverlap(self, filter);
        ++t_depth;
    }
}

CallScope::~CallScope()
{
    if (kind_ != CallKind::EntryPoint && --t_depth == 0) {
        DWORD self = GetCurrentThreadId();
        g_insideThread.compare_exchange_strong(self, 0);
    }
    CountCallAndWrite();
}

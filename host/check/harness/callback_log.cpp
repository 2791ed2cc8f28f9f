#include "check/harness/callback_log.h"

#include <windows.h>

namespace {

CallbackLog g_log;
volatile LONG g_accepting = 0;
volatile LONG g_strays = 0;
DWORD g_callingThread = 0;

// False, and counted, for a callback the host cannot take now.
bool Accepted()
{
    if (g_accepting != 0 && GetCurrentThreadId() == g_callingThread)
        return true;
    InterlockedIncrement(&g_strays);
    return false;
}

} // namespace

void AcceptCallbacks(bool accept)
{
    g_callingThread = GetCurrentThreadId();
    InterlockedExchange(&g_accepting, accept ? 1 : 0);
}

uint32_t TakeStrayCallbacks()
{
    return static_cast<uint32_t>(InterlockedExchange(&g_strays, 0));
}

void StartCallbackLog(uint32_t stopFromQuery)
{
    g_log = CallbackLog();
    g_log.stopFromQuery = stopFromQuery;
}

const CallbackLog &CurrentCallbackLog()
{
    return g_log;
}

void KEL_API LogProgress(int32_t position, int32_t total, const char *)
{
    if (!Accepted())
        return;
    g_log.events.push_back({false, position, total});
}

// Once the host has asked to stop it keeps asking: a real user does not take
// a cancel back.
int32_t KEL_API LogCancelQuery(void)
{
    if (!Accepted())
        return 1;
    ++g_log.queries;
    g_log.events.push_back({true, 0, 0});
    return g_log.stopFromQuery != 0 && g_log.queries >= g_log.stopFromQuery ? 1 : 0;
}

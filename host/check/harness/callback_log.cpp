#include "callback_log.h"

namespace {

CallbackLog g_log;

} // namespace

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
    g_log.events.push_back({false, position, total});
}

// Once the host has asked to stop it keeps asking: a real user does not take
// a cancel back.
int32_t KEL_API LogCancelQuery(void)
{
    ++g_log.queries;
    g_log.events.push_back({true, 0, 0});
    return g_log.stopFromQuery != 0 && g_log.queries >= g_log.stopFromQuery ? 1 : 0;
}

#include "run_callbacks.h"

#include "progress_bar.h"

#include <cstdio>
#include <io.h>
#include <memory>

namespace {

volatile LONG g_interrupted = 0;
long g_cancelAfter = 0;
RunCallbackRecord g_record;
std::unique_ptr<ProgressBar> g_bar; // only when stderr is a terminal

BOOL WINAPI OnConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    InterlockedExchange(&g_interrupted, 1);
    return TRUE; // the filter stops at its next query; the host then cleans up
}

// One write per redraw: the runtime's unbuffered stderr would pass the text
// on a character at a time, each a separate (and, in a console, costly) call.
void WriteToStderr(const std::string &text)
{
    _write(_fileno(stderr), text.data(), static_cast<unsigned>(text.size()));
}

} // namespace

void PrepareRunCallbacks(long cancelAfter)
{
    g_cancelAfter = cancelAfter;
    g_record = {};
    g_bar.reset();
    if (_isatty(_fileno(stderr)))
        g_bar = std::make_unique<ProgressBar>(WriteToStderr, [] { return GetTickCount(); });
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

RunCallbackRecord FinishRunCallbacks()
{
    if (g_bar)
        g_bar->Finish(!g_record.cancelled);
    g_bar.reset();
    return g_record;
}

void KEL_API OnProgress(int32_t position, int32_t total, const char *text)
{
    g_record.reported = true;
    g_record.position = position;
    g_record.total = total;
    if (g_bar)
        g_bar->Report(position, total, text);
}

int32_t KEL_API OnCancelQuery(void)
{
    ++g_record.cancelQueries;
    const bool stop = (g_cancelAfter != 0 && g_record.cancelQueries >= g_cancelAfter) || g_interrupted != 0;
    g_record.cancelled = g_record.cancelled || stop;
    return stop ? 1 : 0;
}

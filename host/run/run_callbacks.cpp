#include "run_callbacks.h"

#include "progress_bar.h"

#include "exit_status.h"
#include "kernel_handle.h"
#include "report_line.h"

#include <cstdio>
#include <io.h>
#include <memory>

namespace {

constexpr DWORD kGraceMs = 2000; // for a filter to stop after Ctrl+C

volatile LONG g_interrupts = 0;
long g_cancelAfter = 0;
RunCallbackRecord g_record;
std::unique_ptr<ProgressBar> g_bar; // only when stderr is a terminal
KernelHandle g_filterReturned(CreateEventW(nullptr, TRUE, TRUE, nullptr));

[[noreturn]] void EndCancelled(const char *why)
{
    ReportLine(std::string("cancelled by Ctrl+C: ") + why + "; nothing written");
    // Not ExitProcess: the plug-in's library entry would run again while its
    // filter is still running on the main thread.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ToExitCode(ExitStatus::Cancelled)));
    for (;;)
        Sleep(INFINITE);
}

DWORD WINAPI WaitForTheFilter(void *)
{
    if (WaitForSingleObject(g_filterReturned.get(), kGraceMs) != WAIT_OBJECT_0)
        EndCancelled("the filter did not stop within 2 s");
    return 0;
}

// The system calls this for each Ctrl+C, and (under Wine) not again before
// it returns: so the grace time is waited out on a thread of its own.
BOOL WINAPI OnConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    if (WaitForSingleObject(g_filterReturned.get(), 0) == WAIT_OBJECT_0)
        return TRUE; // the filter has returned; the host finishes what it does
    if (InterlockedIncrement(&g_interrupts) > 1)
        EndCancelled("pressed twice");
    const KernelHandle waiter(CreateThread(nullptr, 0, WaitForTheFilter, nullptr, 0, nullptr));
    return TRUE; // the filter stops at its next cancel query; the host then cleans up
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
    ResetEvent(g_filterReturned.get());
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

RunCallbackRecord FinishRunCallbacks()
{
    SetEvent(g_filterReturned.get());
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
    const bool stop = (g_cancelAfter != 0 && g_record.cancelQueries >= g_cancelAfter) || g_interrupts != 0;
    g_record.cancelled = g_record.cancelled || stop;
    return stop ? 1 : 0;
}

#include "run/console_watcher.h"

#include "run/exit_status.h"
#include "run/report_line.h"
#include "win32/kernel_handle.h"

#include <cstdio>
#include <io.h>

namespace {

constexpr DWORD kGraceMs = 2000; // for a filter to stop after Ctrl+C
constexpr DWORD kPollMs = 10;

// The console's handler is called on a thread of its own and takes no
// user data: what it reads is kept here.
volatile LONG g_interrupts = 0;
// A flag rather than an event: an event set and reset around each filter
// call cost a batch's worker two requests to the Wine server for each file,
// and only the rare wait after Ctrl+C needs to see it change.
volatile LONG g_filterRunning = 0;

bool FilterRunning()
{
    return InterlockedCompareExchange(&g_filterRunning, 0, 0) != 0;
}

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
    for (DWORD waited = 0; FilterRunning(); waited += kPollMs) {
        if (waited >= kGraceMs)
            EndCancelled("the filter did not stop within 2 s");
        Sleep(kPollMs);
    }
    return 0;
}

// The system calls this for each Ctrl+C, and (under Wine) not again before
// it returns: so the grace time is waited out on a thread of its own.
BOOL WINAPI OnConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    if (!FilterRunning())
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

ConsoleWatcher::ConsoleWatcher(long cancelAfter) : cancelAfter_(cancelAfter)
{
    if (_isatty(_fileno(stderr)))
        bar_ = std::make_unique<ProgressBar>(WriteToStderr, [] { return GetTickCount(); });
    InterlockedExchange(&g_filterRunning, 1);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void ConsoleWatcher::Finish(bool cancelled)
{
    InterlockedExchange(&g_filterRunning, 0);
    if (bar_)
        bar_->Finish(!cancelled);
    bar_.reset();
}

void ConsoleWatcher::Progress(int32_t position, int32_t total, const char *text)
{
    if (bar_)
        bar_->Report(position, total, text);
}

bool ConsoleWatcher::StopRequested(long query)
{
    return (cancelAfter_ != 0 && query >= cancelAfter_) || g_interrupts != 0;
}

/*
 * Starts kelhost suspended in a new hidden console, with standard error going to a file in a
 * scratch folder, and makes the event its filter is to signal before letting it run. Once the
 * event is set, PressCtrlC joins that console for each press and leaves it again. The exit code
 * and the file's text are collected only after the process has ended, and the file is deleted
 * before the scratch folder goes.
 */
#include "tests/support/console_interrupt.h"

#include "tests/support/plugin_under_test.h"
#include "win32/child_process.h"
#include "win32/inherited_handles.h"
#include "win32/kernel_handle.h"
#include "win32/wide_text.h"

#include <windows.h>

namespace {

void PressCtrlC(DWORD processId)
{
    // A process can be attached to only one console, so the test gives up its own before it can
    // join kelhost's.
    FreeConsole();
    if (AttachConsole(processId)) {
        SetConsoleCtrlHandler(nullptr, TRUE); // the test itself goes on
        // Group 0 means every process on the console, the test included, hence the ignoring set up
        // just before.
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        Sleep(50); // the event is delivered before the console is let go
        FreeConsole();
        SetConsoleCtrlHandler(nullptr, FALSE);
    }
}

} // namespace

ProcessResult RunHostWithCtrlC(const std::vector<std::string> &args, int presses, unsigned long betweenMs,
                               unsigned long timeoutMs)
{
    ProcessResult result;
    const ScratchDir scratch; // removed with the file once the console lets it go
    const std::string errPath = scratch.path("kelhost-stderr.txt");
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    KernelHandle err(CreateFileW(WideText(errPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 &inherit, CREATE_ALWAYS, 0, nullptr));
    const InheritedHandles inherited({err.get()});
    STARTUPINFOEXW startup = inherited.Startup();
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdError = err.get();
    std::wstring line = WideText(BuildCommandLine(BuildOutputDir() + "kelhost.exe", args));
    PROCESS_INFORMATION info = {};
    // Suspended until the event the filter sets, named for its process, is
    // made.
    if (!err || !CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE,
                                CREATE_NEW_CONSOLE | CREATE_SUSPENDED | inherited.CreationFlags(), nullptr, nullptr,
                                &startup.StartupInfo, &info)) {
        result.err = "cannot start kelhost in a console of its own";
        result.exitCode = ~0ul;
        return result;
    }
    const KernelHandle process(info.hProcess);
    const KernelHandle thread(info.hThread);
    err.reset();
    const std::string runningName = "kelpo-filter-running-" + std::to_string(info.dwProcessId);
    const KernelHandle running(CreateEventA(nullptr, TRUE, FALSE, runningName.c_str()));
    ResumeThread(thread.get());
    // Index 0 is the event, and it alone leads to presses: if kelhost ends first or the time runs
    // out, none is sent.
    const HANDLE filterOrEnd[] = {running.get(), process.get()};
    if (WaitForMultipleObjects(2, filterOrEnd, FALSE, timeoutMs) == WAIT_OBJECT_0) {
        for (int press = 0; press < presses; ++press) {
            // The pause doubles as a check that kelhost still runs: once it has ended, no further
            // press is tried.
            if (press > 0 && WaitForSingleObject(process.get(), betweenMs) == WAIT_OBJECT_0)
                break;
            PressCtrlC(info.dwProcessId);
        }
    }
    result.timedOut = WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0;
    if (result.timedOut)
        TerminateProcess(process.get(), 1);
    // TerminateProcess only starts the ending; an exit code read before it is over would be
    // STILL_ACTIVE.
    WaitForSingleObject(process.get(), INFINITE);
    GetExitCodeProcess(process.get(), &result.exitCode);
    result.err = FileBytes(errPath);
    // The console may hold its copy of the handle a moment after kelhost ends.
    for (int attempt = 0; attempt < 20 && !DeleteFileW(WideText(errPath).c_str()); ++attempt)
        Sleep(50);
    return result;
}

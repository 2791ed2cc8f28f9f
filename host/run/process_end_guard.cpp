#include "run/process_end_guard.h"

#include "run/exit_status.h"
#include "run/report_line.h"
#include "win32/import_redirect.h"
#include "win32/kernel_handle.h"

#include <string>

namespace {

[[noreturn]] void EndForThePlugin(const char *how)
{
    ReportLine(std::string("the plug-in tried to end the process (") + how + "); nothing written");
    // Not ExitProcess: the plug-in's library entry would run again, from
    // inside the filter that is ending us.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ToExitCode(ExitStatus::PluginCrashed)));
    // Keeps the [[noreturn]] promise should TerminateProcess come back: the plug-in's code must
    // not run on.
    for (;;)
        Sleep(INFINITE);
}

void WINAPI CaughtExitProcess(UINT)
{
    EndForThePlugin("ExitProcess");
}

// The id of the process that `process` is a handle to; 0 when it cannot be
// told. A handle opened with PROCESS_TERMINATE alone does not let
// GetProcessId read it, so a copy that may query is asked for then: this
// process may always query itself, and another process's handle that gives
// no copy is not ours.
DWORD ProcessIdOf(HANDLE process)
{
    const DWORD id = GetProcessId(process);
    if (id != 0)
        return id;
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, PROCESS_QUERY_LIMITED_INFORMATION,
                         FALSE, 0))
        return 0;
    const KernelHandle query(copy);
    return GetProcessId(query.get());
}

BOOL WINAPI CaughtTerminateProcess(HANDLE process, UINT code)
{
    if (process == GetCurrentProcess() || ProcessIdOf(process) == GetCurrentProcessId())
        EndForThePlugin("TerminateProcess");
    return TerminateProcess(process, code); // another process is the plug-in's business
}

void __cdecl CaughtExit(int)
{
    EndForThePlugin("exit");
}

void __cdecl CaughtQuickExit(int)
{
    EndForThePlugin("_exit");
}

void __cdecl CaughtAbort()
{
    EndForThePlugin("abort");
}

} // namespace

void CatchProcessEnds(HMODULE plugin)
{
    if (plugin == nullptr)
        return;
    RedirectImport(plugin, "kernel32.dll", "ExitProcess", reinterpret_cast<const void *>(CaughtExitProcess));
    RedirectImport(plugin, "kernel32.dll", "TerminateProcess", reinterpret_cast<const void *>(CaughtTerminateProcess));
    // Which DLL supplies these functions depends on the C runtime the plug-in was built with, so
    // each name is tried.
    for (const char *runtime : {"msvcrt.dll", "ucrtbase.dll", "api-ms-win-crt-runtime-l1-1-0.dll"}) {
        RedirectImport(plugin, runtime, "exit", reinterpret_cast<const void *>(CaughtExit));
        RedirectImport(plugin, runtime, "_exit", reinterpret_cast<const void *>(CaughtQuickExit));
        RedirectImport(plugin, runtime, "abort", reinterpret_cast<const void *>(CaughtAbort));
    }
}

HMODULE ModuleOfCode(const void *code)
{
    HMODULE module = nullptr;
    // The flags make the call take an address inside the module instead of a name, and add no
    // reference, so the caller has nothing to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(code), &module))
        return nullptr;
    return module;
}

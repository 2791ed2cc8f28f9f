#include "plugins/crash_guard.h"

#include "run/crash_report.h"
#include "win32/import_redirect.h"

#include <windows.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_outsideGuard = nullptr;
std::jmp_buf g_return;
volatile bool g_guarding = false;
// Static, so the text outlives the frames that the jump discards; a longer line is cut at 511
// characters.
char g_crash[512];

[[noreturn]] void ReturnFromGuard(const std::string &line)
{
    g_guarding = false;
    std::strncpy(g_crash, line.c_str(), sizeof(g_crash) - 1);
    g_crash[sizeof(g_crash) - 1] = '\0';
    std::longjmp(g_return, 1);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS *exception)
{
    if (!g_guarding)
        return g_outsideGuard != nullptr ? g_outsideGuard(exception) : EXCEPTION_CONTINUE_SEARCH;
    ReturnFromGuard(DescribeCrash(*exception->ExceptionRecord, true));
}

void __cdecl GuardedAbort()
{
    if (g_guarding)
        ReturnFromGuard("the plug-in crashed: it called abort() (its runtime does so for an exception it let out)");
    std::abort();
}

void __cdecl GuardedExit(int status)
{
    if (g_guarding)
        ReturnFromGuard("the plug-in crashed: it called exit(" + std::to_string(status) + ")");
    std::exit(status);
}

void __cdecl GuardedQuickExit(int status)
{
    if (g_guarding)
        ReturnFromGuard("the plug-in crashed: it called _exit(" + std::to_string(status) + ")");
    std::_Exit(status);
}

void WINAPI GuardedExitProcess(UINT status)
{
    if (g_guarding)
        ReturnFromGuard("the plug-in crashed: it called ExitProcess(" + std::to_string(status) + ")");
    ExitProcess(status);
}

NT_TIB *ThreadBlock()
{
    return reinterpret_cast<NT_TIB *>(NtCurrentTeb());
}

} // namespace

void InstallCrashGuard()
{
    // The filter installed before this one is kept for exceptions outside a guarded call, so the
    // crash report has to be installed first.
    g_outsideGuard = SetUnhandledExceptionFilter(OnUnhandledException);
}

void GuardProcessExit(HMODULE plugin)
{
    for (const char *runtime : {"msvcrt.dll", "ucrtbase.dll", "api-ms-win-crt-runtime-l1-1-0.dll"}) {
        RedirectImport(plugin, runtime, "abort", reinterpret_cast<const void *>(GuardedAbort));
        RedirectImport(plugin, runtime, "exit", reinterpret_cast<const void *>(GuardedExit));
        RedirectImport(plugin, runtime, "_exit", reinterpret_cast<const void *>(GuardedQuickExit));
    }
    // A plug-in with its runtime linked in imports none of the names above; its exit still ends in
    // ExitProcess, which is caught here.
    RedirectImport(plugin, "kernel32.dll", "ExitProcess", reinterpret_cast<const void *>(GuardedExitProcess));
}

bool CallGuarded(const std::function<void()> &call, std::string &crash)
{
    // The exception handlers registered below this frame lived on the part
    // of the stack that longjmp leaves behind; the chain is put back as it
    // was before the call.
    EXCEPTION_REGISTRATION_RECORD *const volatile handlers = ThreadBlock()->ExceptionList;
    // Declared in this frame before setjmp, so its destructor runs on both returns, after a crash
    // too.
    const PluginCall inPlugin;
    if (setjmp(g_return) != 0) {
        ThreadBlock()->ExceptionList = handlers;
        crash = g_crash;
        return false;
    }
    // Raised only once g_return is filled: a jump before that would have no target.
    g_guarding = true;
    call();
    g_guarding = false;
    return true;
}

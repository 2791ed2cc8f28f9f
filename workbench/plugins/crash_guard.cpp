#include "crash_guard.h"

#include "crash_report.h"

#include <windows.h>

#include <csetjmp>
#include <cstring>

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_outsideGuard = nullptr;
std::jmp_buf g_return;
volatile bool g_guarding = false;
char g_crash[512];

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS *exception)
{
    if (!g_guarding)
        return g_outsideGuard != nullptr ? g_outsideGuard(exception) : EXCEPTION_CONTINUE_SEARCH;
    g_guarding = false;
    const std::string line = DescribeCrash(*exception->ExceptionRecord, true);
    std::strncpy(g_crash, line.c_str(), sizeof(g_crash) - 1);
    g_crash[sizeof(g_crash) - 1] = '\0';
    std::longjmp(g_return, 1);
}

NT_TIB *ThreadBlock()
{
    return reinterpret_cast<NT_TIB *>(NtCurrentTeb());
}

} // namespace

void InstallCrashGuard()
{
    g_outsideGuard = SetUnhandledExceptionFilter(OnUnhandledException);
}

bool CallGuarded(const std::function<void()> &call, std::string &crash)
{
    // The exception handlers registered below this frame lived on the part
    // of the stack that longjmp leaves behind; the chain is put back as it
    // was before the call.
    EXCEPTION_REGISTRATION_RECORD *const volatile handlers = ThreadBlock()->ExceptionList;
    const PluginCall inPlugin;
    if (setjmp(g_return) != 0) {
        ThreadBlock()->ExceptionList = handlers;
        crash = g_crash;
        return false;
    }
    g_guarding = true;
    call();
    g_guarding = false;
    return true;
}

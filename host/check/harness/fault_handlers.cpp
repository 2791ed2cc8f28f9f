#include "check/harness/fault_handlers.h"

#include "check/finding_codes.h"
#include "check/harness/case_reporter.h"
#include "check/harness/code_location.h"
#include "check/harness/guard_regions.h"
#include "win32/import_redirect.h"
#include "win32/kernel_handle.h"
#include "win32/readable_memory.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>

#ifdef _MSC_VER
#include <intrin.h>
#define KEL_RETURN_ADDRESS() reinterpret_cast<uintptr_t>(_ReturnAddress())
#else
#define KEL_RETURN_ADDRESS() reinterpret_cast<uintptr_t>(__builtin_return_address(0))
#endif

namespace {

// Filled while all is well, read when it is not: the finding line's filter
// and case, already in JSON.
char g_findingPlace[2048] = "\"filter\":null,\"case\":\"\"";
char g_line[4096];
char g_note[512] = "";

DWORD g_timeoutMs = 10000;
HANDLE g_mainThread = nullptr;
HMODULE g_plugin = nullptr;
volatile LONG g_armed = 0;
volatile ULONGLONG g_deadline = 0;

constexpr DWORD kCppExceptionMsvc = 0xE06D7363;
constexpr DWORD kCppExceptionGcc = 0x20474343;

// What an exception code means, for a reader who does not know them by heart.
const char *ExceptionName(DWORD code)
{
    // Access violations, stack overflows and the two C++ codes do not get here:
    // OnUnhandledException words those itself.
    switch (code) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer divide by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "floating-point divide by zero";
    case EXCEPTION_FLT_INVALID_OPERATION: return "invalid floating-point operation";
    case EXCEPTION_FLT_OVERFLOW: return "floating-point overflow";
    case EXCEPTION_FLT_UNDERFLOW: return "floating-point underflow";
    case EXCEPTION_FLT_INEXACT_RESULT: return "inexact floating-point result";
    case EXCEPTION_FLT_DENORMAL_OPERAND: return "denormal floating-point operand";
    case EXCEPTION_FLT_STACK_CHECK: return "floating-point stack over- or underflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case EXCEPTION_SINGLE_STEP: return "single step";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_IN_PAGE_ERROR: return "page could not be read in";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "continued after a non-continuable exception";
    case EXCEPTION_INVALID_DISPOSITION: return "invalid disposition from an exception handler";
    case 0xC0000409: return "stack buffer overrun (the runtime's fast fail)";
    case 0xC0000374: return "heap corruption";
    default: return "an exception the checker does not know";
    }
}

[[noreturn]] void ReportAndEnd(FindingCode code, const char *message)
{
    // snprintf returns the length before any cut, so the parts must fit for it to be the true
    // length. Place, message and note hold at most 2047, 1023 and 511 characters, 3581 together,
    // which leaves 514 of the 4095 usable ones for the fixed text and the names. Enlarging one of
    // those buffers means enlarging g_line too.
    const int length = std::snprintf(
        g_line, sizeof(g_line), "{\"type\":\"finding\",\"severity\":\"%s\",%s,\"code\":\"%s\",\"message\":\"%s%s%s\"}",
        SeverityName(CodeSeverity(code)), g_findingPlace, CodeName(code), message,
        g_note[0] != '\0' ? "; the run had " : "", g_note);
    WriteOutputLine(g_line, length > 0 ? static_cast<size_t>(length) : 0);
    // TerminateProcess runs no library exit routines, which could block on a loader lock that the
    // plug-in holds. ExitProcess is reached only if that fails, and keeps the promise not to
    // return.
    TerminateProcess(GetCurrentProcess(), kFaultExitCode);
    ExitProcess(kFaultExitCode);
}

// A fault on one of the checker's guards is the plug-in reaching outside
// what it was given; any other access violation is a plain crash.
[[noreturn]] void ReportAccessViolation(const EXCEPTION_RECORD &record, uintptr_t stackPointer, const char *where,
                                        char *message, size_t room)
{
    // For an access violation Windows puts the kind of access in the first element, 0 for reading,
    // 1 for writing and 8 for executing, and the address touched in the second.
    const bool write = record.ExceptionInformation[0] == 1;
    const uintptr_t address = record.ExceptionInformation[1];
    const GuardRegion *guard = FindGuard(address);
    // A jump to a null or dead address is told by who called it: the return
    // address the call left on the stack.
    if (guard == nullptr && record.ExceptionInformation[0] == 8 &&
        IsReadable(reinterpret_cast<void *>(stackPointer), 4)) {
        static char caller[MAX_PATH + 32];
        DescribeCodeAddress(*reinterpret_cast<const uintptr_t *>(stackPointer), caller, sizeof(caller));
        std::snprintf(message, room, "access violation (exception 0xc0000005) executing 0x%08lx, called from %s",
                      static_cast<unsigned long>(address), caller);
        ReportAndEnd(FindingCode::Crash, message);
    }
    if (guard == nullptr) {
        const char *access = record.ExceptionInformation[0] == 8 ? "executing" : write ? "writing" : "reading";
        std::snprintf(message, room, "access violation (exception 0xc0000005) %s 0x%08lx at %s", access,
                      static_cast<unsigned long>(address), where);
        ReportAndEnd(FindingCode::Crash, message);
    }
    if (guard->place == GuardPlace::StaleObject) {
        // The edge is the object's first byte here, so the count starts at 0: a fault at edge + 12
        // is byte 12.
        std::snprintf(message, room,
                      "%s byte %lu of %s (exception 0xc0000005) at %s; expected no pointer into a context kept after "
                      "the call returns",
                      write ? "wrote" : "read", static_cast<unsigned long>(address - guard->objectEdge), guard->object,
                      where);
        ReportAndEnd(FindingCode::StalePointer, message);
    }
    if (guard->place == GuardPlace::ReadOnlyObject) {
        std::snprintf(message, room,
                      "wrote byte %lu of %s (exception 0xc0000005) at %s; expected it only to be read, as the host "
                      "hands it over",
                      static_cast<unsigned long>(address - guard->objectEdge), guard->object, where);
        ReportAndEnd(FindingCode::ReadOnlyWritten, message);
    }
    // Distances count from 1 on both sides. After the object the edge is the first byte beyond it,
    // so a fault at the edge itself is byte 1 past the end; before it the edge is the object's
    // first byte, so a fault at edge - 1 is byte 1 before the start.
    const bool after = guard->place == GuardPlace::AfterObject;
    const unsigned long distance = static_cast<unsigned long>(after ? address - guard->objectEdge + 1
                                                                    : guard->objectEdge - address);
    std::snprintf(message, room, "%s byte %lu %s %s (exception 0xc0000005) at %s; expected no access outside it",
                  write ? "wrote" : "read", distance, after ? "past the end of" : "before the start of",
                  guard->object, where);
    ReportAndEnd(write ? FindingCode::OutOfBoundsWrite : FindingCode::OutOfBoundsRead, message);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS *exception)
{
    // Static, because this runs on the faulting thread's own stack, of which little is left after
    // a stack overflow.
    static char where[MAX_PATH + 32];
    static char message[1024];
    const EXCEPTION_RECORD &record = *exception->ExceptionRecord;
    DescribeCodeAddress(reinterpret_cast<uintptr_t>(record.ExceptionAddress), where, sizeof(where));
    switch (record.ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION:
        // No break is needed: this call and ReportAndEnd do not return, so no case runs into the
        // next.
        ReportAccessViolation(record, exception->ContextRecord->Esp, where, message, sizeof(message));
    case EXCEPTION_STACK_OVERFLOW:
        std::snprintf(message, sizeof(message), "stack overflow (exception 0xc00000fd) at %s", where);
        ReportAndEnd(FindingCode::Crash, message);
    case kCppExceptionMsvc:
    case kCppExceptionGcc:
        std::snprintf(message, sizeof(message),
                      "a C++ exception (0x%08lx) left the plug-in, raised at %s; expected a result code",
                      record.ExceptionCode, where);
        ReportAndEnd(FindingCode::UncaughtException, message);
    default:
        std::snprintf(message, sizeof(message), "%s (exception 0x%08lx) at %s", ExceptionName(record.ExceptionCode),
                      static_cast<unsigned long>(record.ExceptionCode), where);
        ReportAndEnd(FindingCode::Crash, message);
    }
}

void ReportTimeout()
{
    static char where[MAX_PATH + 32] = "an unknown place";
    static char caller[MAX_PATH + 48] = "";
    static char message[1024];
    CONTEXT registers = {};
    registers.ContextFlags = CONTEXT_CONTROL;
    // The registers of a running thread cannot be read reliably, so it is suspended first. It is
    // not resumed, as the process ends below; if either call fails, the default place is printed.
    if (SuspendThread(g_mainThread) != static_cast<DWORD>(-1) && GetThreadContext(g_mainThread, &registers)) {
        DescribeCodeAddress(registers.Eip, where, sizeof(where));
        // Until InterceptProcessExit has set g_plugin this finds nothing, and the message names
        // only the current place.
        const uintptr_t from = FindCallerIn(g_plugin, registers.Esp);
        if (from != 0) {
            std::strcpy(caller, ", called from ");
            DescribeCodeAddress(from, caller + std::strlen(caller), sizeof(caller) - std::strlen(caller));
        }
    }
    std::snprintf(message, sizeof(message), "the call did not return within %lu ms; it was at %s%s",
                  static_cast<unsigned long>(g_timeoutMs), where, caller);
    ReportAndEnd(FindingCode::Timeout, message);
}

DWORD WINAPI WatchdogThread(void *started)
{
    SetEvent(static_cast<HANDLE>(started));
    for (;;) {
        Sleep(20);
        // With a 10000 ms limit, a call armed at tick 50000 is reported at the first check after
        // 60000, so up to about one sleep late.
        if (g_armed != 0 && GetTickCount64() > g_deadline)
            ReportTimeout();
    }
}

[[noreturn]] void ReportProcessEnd(const char *call, uintptr_t caller)
{
    static char where[MAX_PATH + 32];
    static char message[1024];
    DescribeCodeAddress(caller, where, sizeof(where));
    std::snprintf(message, sizeof(message), "the plug-in called %s at %s and would have ended the host", call, where);
    ReportAndEnd(FindingCode::Crash, message);
}

void __cdecl InterceptedAbort()
{
    ReportProcessEnd("abort()", KEL_RETURN_ADDRESS());
}

void __cdecl InterceptedExit(int)
{
    ReportProcessEnd("exit()", KEL_RETURN_ADDRESS());
}

void __cdecl InterceptedQuickExit(int)
{
    ReportProcessEnd("_exit()", KEL_RETURN_ADDRESS());
}

void WINAPI InterceptedExitProcess(UINT)
{
    ReportProcessEnd("ExitProcess()", KEL_RETURN_ADDRESS());
}

} // namespace

void InstallFaultHandlers(DWORD timeoutMs)
{
    g_timeoutMs = timeoutMs;
    // GetCurrentThread returns a pseudo handle that means whichever thread uses it. The watchdog
    // would suspend itself with that, so it needs a real handle to this thread.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    // Without these flags a system error box could wait for a user who is not there.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(OnUnhandledException);
    // A new thread first passes through the libraries' thread entries under
    // the loader lock. A watchdog still on its way there when the plug-in's
    // library entry takes that lock, and never gives it back, would wait
    // behind it for ever: so it must be running before anything is loaded.
    const KernelHandle started(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // The wait below is skipped if the thread could not be created, since nobody would then set
    // the event.
    const KernelHandle watchdog(CreateThread(nullptr, 0, WatchdogThread, started.get(), 0, nullptr));
    if (watchdog)
        WaitForSingleObject(started.get(), INFINITE);
}

void SetFaultContext(const std::optional<std::string> &filter, const std::string &caseName)
{
    const nlohmann::json filterJson = filter ? nlohmann::json(*filter) : nlohmann::json(nullptr);
    // Filter "Blur" and case "small" give "filter":"Blur","case":"small"; without a filter its
    // value is null. The replace handler substitutes invalid UTF-8, where the default would throw.
    const std::string place =
        "\"filter\":" + filterJson.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
        ",\"case\":" + nlohmann::json(caseName).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::snprintf(g_findingPlace, sizeof(g_findingPlace), "%s", place.c_str());
}

void SetFaultNote(const std::string &note)
{
    // Kept as JSON text: the exception filter writes it as it stands.
    const std::string quoted = nlohmann::json(note).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The dump adds a quote at each end, and ReportAndEnd puts the note inside a string that is
    // already open, so both are cut off. An empty note dumps as two quotes and leaves nothing,
    // which ReportAndEnd takes as no note.
    std::snprintf(g_note, sizeof(g_note), "%s", quoted.substr(1, quoted.size() - 2).c_str());
}

void ArmWatchdog()
{
    // The deadline must be in place before the flag is raised: the watchdog could otherwise
    // measure the new call against the last one's deadline and report a timeout at once.
    g_deadline = GetTickCount64() + g_timeoutMs;
    InterlockedExchange(&g_armed, 1);
}

void DisarmWatchdog()
{
    InterlockedExchange(&g_armed, 0);
}

void InterceptProcessExit(HMODULE plugin)
{
    g_plugin = plugin;
    // The runtime that a plug-in imports these from depends on how it was built, so each of the
    // three names is tried.
    for (const char *runtime : {"msvcrt.dll", "ucrtbase.dll", "api-ms-win-crt-runtime-l1-1-0.dll"}) {
        RedirectImport(plugin, runtime, "abort", reinterpret_cast<const void *>(InterceptedAbort));
        RedirectImport(plugin, runtime, "exit", reinterpret_cast<const void *>(InterceptedExit));
        RedirectImport(plugin, runtime, "_exit", reinterpret_cast<const void *>(InterceptedQuickExit));
    }
    RedirectImport(plugin, "kernel32.dll", "ExitProcess", reinterpret_cast<const void *>(InterceptedExitProcess));
}

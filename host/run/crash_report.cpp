/*
 * Turns an unhandled exception into one reported line and an exit status, then ends the process.
 * Windows hands the exception filter no user data, so scoped marker objects note in globals
 * whether plug-in code or an input decoder is running, and the filter reads them to decide what to
 * blame. Each marker saves the pointer it replaces and puts it back when destroyed, so nested
 * markers must end in reverse order.
 */
#include "run/crash_report.h"

#include "run/exit_status.h"
#include "run/report_line.h"
#include "win32/wide_text.h"

#include <cstdio>

namespace {

// A depth rather than a flag: when PluginCall objects nest, the end of the inner one still leaves
// the count above 0.
volatile LONG g_pluginCalls = 0;
const char *volatile g_filterId = nullptr; // the filter running now, when it is to be named
const std::string *volatile g_decoding = nullptr; // the input being decoded now

const char *ExceptionName(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW:
        return "integer overflow";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return "misaligned data access";
    case EXCEPTION_IN_PAGE_ERROR:
        return "page read error";
    case EXCEPTION_BREAKPOINT:
        return "breakpoint";
    case 0xE06D7363:
        return "C++ exception";
    }
    return nullptr;
}

std::string Hex(ULONG_PTR value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

// "kelexample.dll+0x14d0", or the bare address when no module holds it.
std::string Location(void *address)
{
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH] = {};
    // FROM_ADDRESS makes the second argument an address inside the module instead of a name.
    // UNCHANGED_REFCOUNT takes no reference, so there is no handle to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module) ||
        GetModuleFileNameW(module, path, MAX_PATH) == 0)
        return Hex(reinterpret_cast<ULONG_PTR>(address));
    const wchar_t *name = path;
    for (const wchar_t *c = path; *c != L'\0'; ++c)
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    char offset[16];
    // A module handle is its load address, so the offset stays the same wherever the module lands:
    // 0x100014d0 in one loaded at 0x10000000 gives +0x14d0.
    std::snprintf(offset, sizeof(offset), "+0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(address) - reinterpret_cast<ULONG_PTR>(module)));
    return Utf8Text(name) + offset;
}

// "access violation reading 0x00000010 at windowscodecs.dll+0x38781"
std::string WhatAndWhere(const EXCEPTION_RECORD &record)
{
    const char *name = ExceptionName(record.ExceptionCode);
    std::string what = name != nullptr ? name : "exception " + Hex(record.ExceptionCode);
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        // Windows stores the kind of access first (0 read, 1 write, 8 execute) and the address
        // touched second.
        const ULONG_PTR kind = record.ExceptionInformation[0];
        what += kind == 0 ? " reading " : kind == 1 ? " writing " : " executing ";
        what += Hex(record.ExceptionInformation[1]);
    }
    return what + " at " + Location(record.ExceptionAddress);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS *exception)
{
    // Plug-in code takes precedence: a crash in a plug-in call made during decoding is not blamed
    // on the input.
    const bool inPlugin = g_pluginCalls > 0;
    const std::string *decoding = g_decoding;
    if (!inPlugin && decoding != nullptr) {
        ReportLine("the decoder failed on '" + *decoding + "': " + WhatAndWhere(*exception->ExceptionRecord));
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ToExitCode(ExitStatus::BadInput)));
        return EXCEPTION_EXECUTE_HANDLER;
    }
    const std::string line = DescribeCrash(*exception->ExceptionRecord, inPlugin);
    ReportLine(inPlugin && g_filterId != nullptr ? std::string("filter ") + g_filterId + ": " + line : line);
    // Not ExitProcess: the crashed plug-in's library entry would run again.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ToExitCode(ExitStatus::PluginCrashed)));
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void InstallCrashReport()
{
    // No system error boxes: a crash is reported on one line and ends the run.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(OnUnhandledException);
}

PluginCall::PluginCall(const char *filterId) : outerFilterId_(g_filterId)
{
    // A null id leaves the outer call's filter named, so a nested unnamed call does not lose it.
    if (filterId != nullptr)
        g_filterId = filterId;
    InterlockedIncrement(&g_pluginCalls);
}

PluginCall::~PluginCall()
{
    InterlockedDecrement(&g_pluginCalls);
    g_filterId = outerFilterId_;
}

// Keeps only the address of `name`, so the string must outlive this object; a crash report reads
// it through that pointer.
InputDecoding::InputDecoding(const std::string &name) : outerName_(g_decoding)
{
    g_decoding = &name;
}

InputDecoding::~InputDecoding()
{
    g_decoding = outerName_;
}

std::string DescribeCrash(const EXCEPTION_RECORD &record, bool inPlugin)
{
    return std::string(inPlugin ? "the plug-in crashed: " : "kelhost crashed: ") + WhatAndWhere(record);
}

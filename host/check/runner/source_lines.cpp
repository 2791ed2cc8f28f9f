/*
 * Adds function names and source lines to messages that name places in one library. The
 * constructor opens a DbgHelp session and loads the library's symbols at a chosen base, Annotate
 * adds each offset to that base and looks the address up, and the destructor closes the session.
 * If opening or loading fails, base_ stays 0 and Annotate returns the message as it came.
 */
#include "check/runner/source_lines.h"

#include "win32/lower_case.h"
#include "win32/path_parts.h"

#include <windows.h>

#include <dbghelp.h>

#include <cstdlib>

namespace {

// Where DbgHelp places the library: only offsets from it matter.
constexpr DWORD64 kLoadBase = 0x10000000;

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

} // namespace

SourceLines::SourceLines(const std::string &plugin) : module_(Lower(FileNameOf(plugin)))
{
    SymSetOptions(SYMOPT_LOAD_LINES | SYMOPT_UNDNAME | SYMOPT_FAIL_CRITICAL_ERRORS);
    // The session belongs to the process handle, so two of these objects should not be alive at
    // once.
    if (!SymInitialize(GetCurrentProcess(), nullptr, FALSE))
        return;
    ready_ = true;
    // Answers 0 on failure; ready_ is already set, so the session is still closed.
    base_ = SymLoadModuleEx(GetCurrentProcess(), nullptr, plugin.c_str(), nullptr, kLoadBase, 0, nullptr, 0);
}

SourceLines::~SourceLines()
{
    if (ready_)
        SymCleanup(GetCurrentProcess());
}

std::string SourceLines::Annotate(const std::string &message) const
{
    if (base_ == 0)
        return message;
    std::string annotated;
    size_t done = 0;
    for (size_t at = message.find("+0x"); at != std::string::npos; at = message.find("+0x", at + 3)) {
        size_t start = at;
        while (start > 0 && IsNameCharacter(message[start - 1]))
            --start;
        char *end = nullptr;
        const unsigned long offset = std::strtoul(message.c_str() + at + 3, &end, 16);
        // A place in another module is passed over; `done` stays put, so its text is copied later
        // unchanged.
        if (Lower(message.substr(start, at - start)) != module_)
            continue;
        // DbgHelp writes the name past the end of the struct, into the extra MAX_SYM_NAME bytes.
        alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + MAX_SYM_NAME] = {};
        auto *symbol = reinterpret_cast<SYMBOL_INFO *>(buffer);
        symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
        symbol->MaxNameLen = MAX_SYM_NAME;
        DWORD64 symbolOffset = 0;
        if (!SymFromAddr(GetCurrentProcess(), base_ + offset, &symbolOffset, symbol))
            continue;
        std::string where = std::string(" (") + symbol->Name;
        IMAGEHLP_LINE64 line = {};
        line.SizeOfStruct = sizeof(line);
        DWORD lineOffset = 0;
        if (SymGetLineFromAddr64(GetCurrentProcess(), base_ + offset, &lineOffset, &line))
            where += std::string(" at ") + line.FileName + ":" + std::to_string(line.LineNumber);
        // In "at a.dll+0x14d7 now" the digits end at 15: the text up to there is copied, the
        // place's code follows, and " now" is left for the next round or the return.
        const size_t placeEnd = static_cast<size_t>(end - message.c_str());
        annotated += message.substr(done, placeEnd - done) + where + ")";
        done = placeEnd;
    }
    return annotated + message.substr(done);
}

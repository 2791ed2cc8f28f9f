/*
 * Builds a message from an error code: a sentence, then the number in brackets. A full disk and a
 * sharing violation have fixed wording, other codes use the system's sentence, and where it has
 * none the number stands without brackets. ResultText sends results that wrap a Windows error the
 * same way and shows the others in hexadecimal.
 */
#include "win32/system_error_text.h"

#include "win32/wide_text.h"

#include <cstdio>

namespace {

std::string Code(const char *kind, unsigned long value, bool hex)
{
    char text[48];
    std::snprintf(text, sizeof(text), hex ? "%s 0x%08lx" : "%s %lu", kind, value);
    return text;
}

// The system's own sentence, without its full stop and line end, starting
// in lower case to sit inside one of our lines.
std::string SystemSentence(DWORD code)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of its own buffer through the pointer,
    // hence the cast and the LocalFree. IGNORE_INSERTS leaves marks such as %1 as they are, since
    // no arguments are passed. On failure the length is 0 and the sentence empty.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring sentence(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    while (!sentence.empty() && (sentence.back() == L'\n' || sentence.back() == L'\r' || sentence.back() == L'.' ||
                                 sentence.back() == L' '))
        sentence.pop_back();
    // A capital followed by another is left alone: "Access is denied" becomes "access is denied",
    // but a sentence starting with "DLL" keeps it.
    if (!sentence.empty() && sentence[0] >= L'A' && sentence[0] <= L'Z' &&
        (sentence.size() < 2 || !(sentence[1] >= L'A' && sentence[1] <= L'Z')))
        sentence[0] = static_cast<wchar_t>(sentence[0] - L'A' + L'a');
    return Utf8Text(sentence);
}

} // namespace

std::string SystemErrorText(DWORD code)
{
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL)
        return "the disk is full (" + Code("Windows error", code, false) + ")";
    if (code == ERROR_SHARING_VIOLATION)
        return "another program has the file open (" + Code("Windows error", code, false) + ")";
    const std::string sentence = SystemSentence(code);
    const std::string number = Code("Windows error", code, false);
    return sentence.empty() ? number : sentence + " (" + number + ")";
}

std::string ResultText(HRESULT result)
{
    // 0x80070005, for example, has the Win32 facility and code 5, so it reads as Windows error 5.
    if (HRESULT_FACILITY(result) == FACILITY_WIN32)
        return SystemErrorText(HRESULT_CODE(result));
    return Code("Windows error", static_cast<unsigned long>(result), true);
}

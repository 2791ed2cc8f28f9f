/*
 * Converts text with UTF-16 as the middle form. ToWide and FromWide each call the system twice,
 * first for the length and then to fill a string of that size; the public functions choose the
 * code pages and chain the two.
 */
#include "win32/wide_text.h"

#include <windows.h>

namespace {

std::wstring ToWide(UINT codePage, const std::string &text)
{
    // The system call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return std::wstring();
    // The explicit size means that no terminating zero is counted and that zeros inside the text
    // are converted too. A failure gives empty text.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string FromWide(UINT codePage, const std::wstring &wide)
{
    if (wide.empty())
        return std::string();
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], length, nullptr, nullptr);
    return text;
}

} // namespace

std::wstring WideText(const std::string &utf8)
{
    return ToWide(CP_UTF8, utf8);
}

std::string Utf8Text(const std::wstring &wide)
{
    return FromWide(CP_UTF8, wide);
}

std::string Utf8FromCodePage(const std::string &text)
{
    return Utf8Text(ToWide(CP_ACP, text));
}

std::string CodePageText(const std::string &utf8, bool &exact)
{
    const std::wstring wide = WideText(utf8);
    std::string text = FromWide(CP_ACP, wide);
    // Comparing the round trip also catches a character that the system quietly replaced with a
    // similar one.
    exact = ToWide(CP_ACP, text) == wide; // a character without a place comes back as '?'
    return text;
}

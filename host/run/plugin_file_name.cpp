/*
 * Converts a path to the code page and, when that loses characters, tries the Windows short name;
 * if that does not help either, the inexact conversion is returned.
 */
#include "run/plugin_file_name.h"

#include "win32/wide_text.h"

#include <windows.h>

std::string PluginFileName(const std::string &path)
{
    bool exact = false;
    const std::string text = CodePageText(path, exact);
    if (exact)
        return text;
    const std::wstring wide = WideText(path);
    std::wstring shortName(MAX_PATH, L'\0');
    const DWORD length = GetShortPathNameW(wide.c_str(), &shortName[0], MAX_PATH);
    // On success the length leaves out the null; a buffer that is too small gives the size needed
    // instead.
    if (length == 0 || length >= MAX_PATH)
        return text;
    shortName.resize(length);
    const std::string shortText = CodePageText(Utf8Text(shortName), exact);
    return exact ? shortText : text;
}

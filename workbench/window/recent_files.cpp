/*
 * Keeps a list of paths in a single multi-string registry value. Nothing is held in memory between
 * calls: remembering a path reads the stored list, edits it and writes it back whole.
 */
#include "window/recent_files.h"

#include "win32/wide_text.h"
#include "window/main_menu.h"

#include <windows.h>

#include <algorithm>

namespace {

const wchar_t kKey[] = L"Software\\KELPO\\Workbench";
const wchar_t kValue[] = L"Recent";

} // namespace

std::vector<std::string> LoadRecentFiles()
{
    std::vector<std::string> paths;
    DWORD bytes = 0;
    // The first call asks only for the size in bytes, the second fetches the text; a missing value
    // gives an empty list.
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_MULTI_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return paths;
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_MULTI_SZ, nullptr, &text[0], &bytes) != ERROR_SUCCESS)
        return paths;
    // Each entry ends in a null and an empty entry ends the list.
    for (const wchar_t *entry = text.c_str(); *entry != L'\0' && paths.size() < kRecentCount;
         entry += wcslen(entry) + 1)
        paths.push_back(Utf8Text(entry));
    return paths;
}

std::vector<std::string> RememberRecentFile(const std::string &path)
{
    std::vector<std::string> paths = LoadRecentFiles();
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    paths.insert(paths.begin(), path);
    if (paths.size() > kRecentCount)
        paths.resize(kRecentCount);
    std::wstring text;
    for (const std::string &entry : paths)
        text += WideText(entry) + L'\0';
    // The extra null is that empty entry.
    text += L'\0';
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_MULTI_SZ, text.c_str(),
                    static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    return paths;
}

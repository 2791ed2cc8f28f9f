#include "cli/folders.h"

#include "win32/wide_text.h"

#include <shlobj.h>

#include <algorithm>

namespace {

bool IsFolderW(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder that holds `path`, or empty at a root.
std::wstring ParentOf(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos || slash < 3 ? std::wstring() : path.substr(0, slash);
}

} // namespace

bool IsFolder(const std::string &path)
{
    return IsFolderW(WideText(path));
}

DWORD MadeFolders::Make(const std::string &folder)
{
    // The shell's call wants a full path.
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(WideText(folder).c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4)
        return length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    std::wstring path(full, length);
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    std::vector<std::wstring> missing;
    for (std::wstring level = path; !level.empty() && !IsFolderW(level); level = ParentOf(level))
        missing.push_back(level);
    const int made = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    for (const std::wstring &level : missing)
        if (IsFolderW(level))
            made_.push_back(level);
    return made == ERROR_ALREADY_EXISTS || made == ERROR_FILE_EXISTS ? ERROR_SUCCESS : static_cast<DWORD>(made);
}

MadeFolders::~MadeFolders()
{
    // The deepest first, so that a level emptied of its made folders goes too;
    // RemoveDirectory leaves any folder that holds something.
    std::sort(made_.begin(), made_.end(),
              [](const std::wstring &a, const std::wstring &b) { return a.size() > b.size(); });
    for (const std::wstring &folder : made_)
        RemoveDirectoryW(folder.c_str());
}

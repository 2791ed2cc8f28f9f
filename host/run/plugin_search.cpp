/*
 * Turns a plug-in name into a path by testing which candidate files exist; nothing is loaded here.
 * FindPlugin settles names that need no search first, then walks the list from SearchFolders,
 * which is built afresh on each call, so folder order decides between files of the same name.
 * Paths are handled as wide text and turned back to UTF-8 only for the result.
 */
#include "run/plugin_search.h"

#include "win32/wide_text.h"

#include <windows.h>

#include <vector>

namespace {

// A folder that happens to carry the plug-in's name does not count, so the search goes on past it.
bool IsFile(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The colon makes a drive-relative name such as "C:blur" count as a path too.
bool HasFolder(const std::string &name)
{
    return name.find_first_of("\\/:") != std::string::npos;
}

std::wstring EnvironmentValue(const wchar_t *name)
{
    // Asked with no buffer, the call returns the size including the terminating null; the second
    // call returns the length without it, and the resize drops that extra character. A value of 4
    // characters gives 5, then 4.
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0)
        return std::wstring();
    std::wstring value(length, L'\0');
    value.resize(GetEnvironmentVariableW(name, &value[0], length));
    return value;
}

std::wstring ProgramFolder()
{
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    // A full buffer means the path was cut short, so the size doubles from MAX_PATH until the path
    // fits.
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    const std::wstring program(path.data(), length);
    return program.substr(0, program.find_last_of(L"\\/") + 1);
}

// The folders searched for a bare name, each ending in a separator.
std::vector<std::wstring> SearchFolders()
{
    std::vector<std::wstring> folders;
    const std::wstring list = EnvironmentValue(L"KELPO_PLUGIN_PATH");
    size_t start = 0;
    while (start <= list.size()) {
        // The last entry has no ';' after it, so its end is clipped to the list's size and the
        // next start passes it, ending the loop. "a;;b" gives the ranges 0-1, 2-2 and 3-4; the
        // empty one is skipped.
        const size_t end = std::min(list.find(L';', start), list.size());
        std::wstring folder = list.substr(start, end - start);
        if (!folder.empty()) {
            if (folder.back() != L'\\' && folder.back() != L'/')
                folder += L'\\';
            folders.push_back(folder);
        }
        start = end + 1;
    }
    folders.push_back(ProgramFolder());
    return folders;
}

bool EndsWithDll(const std::wstring &name)
{
    // The size test comes first, since a shorter name would put the pointer before its start. The
    // comparison ignores case.
    return name.size() >= 4 && CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".dll", 4, TRUE) == CSTR_EQUAL;
}

} // namespace

std::string FindPlugin(const std::string &name)
{
    const std::wstring wide = WideText(name);
    if (name.empty() || HasFolder(name) || GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
        return name;
    for (const std::wstring &folder : SearchFolders()) {
        // Both spellings are tried in one folder before the next: "blur.dll" in the first folder
        // wins over "blur" in the second.
        if (IsFile(folder + wide))
            return Utf8Text(folder + wide);
        if (!EndsWithDll(wide) && IsFile(folder + wide + L".dll"))
            return Utf8Text(folder + wide + L".dll");
    }
    return name;
}

std::string DescribePluginSearch()
{
    return "the current folder, the folders of KELPO_PLUGIN_PATH and kelhost's own folder";
}

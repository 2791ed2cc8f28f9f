#include "win32/folder_files.h"

#include <algorithm>
#include <memory>

namespace {

std::vector<FoundFile> EntriesMatching(const std::wstring &pattern, bool folders)
{
    std::vector<FoundFile> entries;
    WIN32_FIND_DATAW found;
    const HANDLE first = FindFirstFileW(pattern.c_str(), &found);
    // A pattern without matches and a search that fails look the same to the caller: an empty
    // list.
    if (first == INVALID_HANDLE_VALUE)
        return entries;
    // A search is closed with FindClose, not CloseHandle as KernelHandle does.
    const std::unique_ptr<void, BOOL(WINAPI *)(HANDLE)> search(first, FindClose);
    do {
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const std::wstring name = found.cFileName;
        if (folder == folders && name != L"." && name != L"..")
            entries.push_back({name, found.dwFileAttributes});
    } while (FindNextFileW(search.get(), &found));
    // The search itself promises no order. Names compare by code unit, so "B.dll" comes before
    // "a.dll".
    std::sort(entries.begin(), entries.end(), [](const FoundFile &a, const FoundFile &b) { return a.name < b.name; });
    return entries;
}

} // namespace

std::vector<FoundFile> FilesMatching(const std::wstring &pattern)
{
    return EntriesMatching(pattern, false);
}

std::vector<FoundFile> FoldersMatching(const std::wstring &pattern)
{
    return EntriesMatching(pattern, true);
}

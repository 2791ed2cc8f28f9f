#include "folder_files.h"

#include <algorithm>
#include <memory>

std::vector<FoundFile> FilesMatching(const std::wstring &pattern)
{
    std::vector<FoundFile> files;
    WIN32_FIND_DATAW found;
    const HANDLE first = FindFirstFileW(pattern.c_str(), &found);
    if (first == INVALID_HANDLE_VALUE)
        return files;
    // A search is closed with FindClose, not CloseHandle as KernelHandle does.
    const std::unique_ptr<void, BOOL(WINAPI *)(HANDLE)> search(first, FindClose);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back({found.cFileName, found.dwFileAttributes});
    } while (FindNextFileW(search.get(), &found));
    std::sort(files.begin(), files.end(), [](const FoundFile &a, const FoundFile &b) { return a.name < b.name; });
    return files;
}

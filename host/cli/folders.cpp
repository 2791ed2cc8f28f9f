/*
 * Answers whether a path is an existing folder and makes a folder with its missing parents, taking
 * UTF-8 paths to the wide Windows calls.
 */
#include "folders.h"

#include "wide_text.h"

#include <shlobj.h>

bool IsFolder(const std::string &path)
{
    const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory test alone would accept a
    // missing path.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD MakeFolders(const std::string &folder)
{
    // The shell's call wants a full path.
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(WideText(folder).c_str(), MAX_PATH * 4, full, nullptr);
    // A result too long for the buffer is returned as a length, not as a failure, so the error
    // code is supplied here.
    if (length == 0 || length >= MAX_PATH * 4)
        return length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    const int made = SHCreateDirectoryExW(nullptr, full, nullptr);
    return made == ERROR_ALREADY_EXISTS || made == ERROR_FILE_EXISTS ? ERROR_SUCCESS : static_cast<DWORD>(made);
}

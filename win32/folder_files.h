// The files, or the folders, whose names match a pattern such as
// "C:\\plugins\\*.dll", in name order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct FoundFile {
    std::wstring name; // without the folder
    DWORD attributes;
};

std::vector<FoundFile> FilesMatching(const std::wstring &pattern);

// Folders only, without "." and "..".
std::vector<FoundFile> FoldersMatching(const std::wstring &pattern);

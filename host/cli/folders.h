// Folders named on the command line: whether a name is one, and making one
// with every missing level, as `mkdir -p` does.
#pragma once

#include <windows.h>

#include <string>

bool IsFolder(const std::string &path);

// 0 when the folder exists afterwards, else the system's error.
DWORD MakeFolders(const std::string &folder);

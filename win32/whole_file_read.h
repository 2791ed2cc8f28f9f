// Reads a whole file through a handle that no child process inherits: a
// file the C runtime opens (fopen, the standard streams' files) is
// inheritable, and a child started meanwhile from another thread would hold
// it open, and locked, for as long as it runs.
#pragma once

#include <windows.h>

#include <string>

// False, with the Windows error in `error`, when the file cannot be opened
// or read.
bool ReadWholeFile(const std::wstring &path, std::string &bytes, DWORD &error);

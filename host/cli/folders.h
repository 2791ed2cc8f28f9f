// Folders named on the command line: whether a name is one, and making one
// with every missing level, as `mkdir -p` does.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

bool IsFolder(const std::string &path);

// The folders a command made, which it takes away again at its end when
// they are still empty: a batch whose files all failed leaves no empty
// folders behind, and never removes one it did not make.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders &) = delete;
    MadeFolders &operator=(const MadeFolders &) = delete;
    ~MadeFolders();

    // 0 when the folder exists afterwards, else the system's error; the
    // levels that were missing are remembered.
    DWORD Make(const std::string &folder);

private:
    std::vector<std::wstring> made_; // full paths, each level once
};

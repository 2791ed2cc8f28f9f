// A picture's rows kept in a temporary file, which the system deletes when
// it is closed (or the process ends): where a codec holds a whole copy of
// the picture of its own and the section does not fit beside it, the rows
// wait here while the codec is let go.
#pragma once

#include "kernel_handle.h"

#include <windows.h>

#include <cstddef>
#include <string>

class SpilledRows {
public:
    // False, with a line for the user in `error`, when no temporary file
    // can be made.
    bool Create(size_t rowBytes, std::string &error);
    // The next row, `rowBytes` of them; false, with `error`, when the disk
    // cannot take it.
    bool Append(const BYTE *row, std::string &error);
    // Row `y` (0 the first appended) into `into`.
    HRESULT Row(int y, BYTE *into) const;

private:
    KernelHandle file_;
    size_t rowBytes_ = 0;
    unsigned long long appended_ = 0;
};

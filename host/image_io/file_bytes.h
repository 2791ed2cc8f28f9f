// Reads a few bytes at a place in a file, for looking at a header before
// the file is given to a codec.
#pragma once

#include <windows.h>

#include <cstdint>

// True when all `size` bytes at `offset` were read.
bool ReadAt(HANDLE file, uint64_t offset, void *into, DWORD size);

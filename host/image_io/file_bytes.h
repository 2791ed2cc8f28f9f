// Reads a few bytes at a place in a file, for looking at a header before
// the file is given to a codec.
#pragma once

#include <windows.h>

#include <cstdint>

// True when all `size` bytes at `offset` were read. It moves the file's
// pointer, so no other thread may read through the same handle meanwhile.
bool ReadAt(HANDLE file, uint64_t offset, void *into, DWORD size);

/*
 * Reads at a 64-bit offset passed in OVERLAPPED, and counts a short read as failure.
 */
#include "file_bytes.h"

bool ReadAt(HANDLE file, uint64_t offset, void *into, DWORD size)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    return ReadFile(file, into, size, &got, &at) && got == size;
}

#include "fresh_pages.h"

#include <windows.h>

#include <cstdint>

namespace {

size_t PageBytes()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

} // namespace

void TouchPagesInOrder(void *memory, size_t bytes)
{
    static const size_t pageBytes = PageBytes();
    BYTE *const start = static_cast<BYTE *>(memory);
    // One aligned 4-byte word in each page. An interlocked OR with zero is a
    // write that leaves the word as it was: a plain read and write back
    // would take two faults, the read mapping the system's shared page of
    // zeros and the write then replacing it.
    const size_t skew = (4 - reinterpret_cast<uintptr_t>(start) % 4) % 4;
    for (size_t offset = skew; offset + 4 <= bytes; offset += pageBytes)
        InterlockedOr(reinterpret_cast<volatile LONG *>(start + offset), 0);
}

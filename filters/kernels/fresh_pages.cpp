#include "kernels/fresh_pages.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace {

// Locking a run of pages makes the system map all of them in one call, which
// here costs a quarter less than a fault for each page. A process may lock
// at least 128 KB by default (its smallest working set, less a few pages);
// longer runs save little more, shorter ones pay for the call more often.
constexpr size_t kLockedRunBytes = 128 * 1024;

size_t PageBytes()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

} // namespace

void MapPagesInOrder(void *memory, size_t bytes)
{
    BYTE *const start = static_cast<BYTE *>(memory);
    for (size_t done = 0; done < bytes; done += kLockedRunBytes) {
        const size_t run = std::min(kLockedRunBytes, bytes - done);
        // Unlocked at once, the pages stay mapped and become as pageable as
        // any others. A host that has used up its own lock allowance still
        // gets its pages mapped, one fault at a time.
        if (VirtualLock(start + done, run))
            VirtualUnlock(start + done, run);
        else
            TouchPagesInOrder(start + done, run);
    }
}

void TouchPagesInOrder(void *memory, size_t bytes)
{
    static const uintptr_t pageBytes = PageBytes();
    const uintptr_t end = reinterpret_cast<uintptr_t>(memory) + bytes;
    // One aligned 4-byte word in each page, the first one inside the memory,
    // then each following page's first. An interlocked OR with zero is a
    // write that leaves the word as it was: a plain read and write back
    // would take two faults, the read mapping the system's shared page of
    // zeros and the write then replacing it.
    uintptr_t word = (reinterpret_cast<uintptr_t>(memory) + 3) / 4 * 4;
    while (word + 4 <= end) {
        InterlockedOr(reinterpret_cast<volatile LONG *>(word), 0);
        word = (word / pageBytes + 1) * pageBytes;
    }
}

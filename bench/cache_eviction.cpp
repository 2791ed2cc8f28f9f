#include "bench/cache_eviction.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kLeastBytes = size_t(64) << 20;

size_t LargestCacheBytes()
{
    DWORD bytes = 0;
    GetLogicalProcessorInformation(nullptr, &bytes);
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> info(bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    if (info.empty() || !GetLogicalProcessorInformation(info.data(), &bytes))
        return 0;
    size_t largest = 0;
    for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION &entry : info)
        if (entry.Relationship == RelationCache)
            largest = std::max<size_t>(largest, entry.Cache.Size);
    return largest;
}

} // namespace

void EmptyCaches()
{
    static std::vector<unsigned char> buffer(std::max(kLeastBytes, 2 * LargestCacheBytes()));
    static unsigned char value = 0;
    // Written, not read: the image's own lines that are still dirty go back
    // to memory now, not in the middle of the next run.
    std::memset(buffer.data(), ++value, buffer.size());
}

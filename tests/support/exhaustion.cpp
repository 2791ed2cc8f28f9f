#include "tests/support/exhaustion.h"

#include <windows.h>

namespace {

// Far more stretches than a 32-bit address space breaks into, so the list
// never has to grow while memory is short.
constexpr size_t kMaxRegions = 1 << 14;

} // namespace

AddressSpaceHog::AddressSpaceHog()
{
    regions_.reserve(kMaxRegions);
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // Largest first, halving whenever no stretch of that size is left, down to
    // single pages: once no granule-sized stretch is left, small requests can
    // still be served from the narrower gaps.
    for (SIZE_T size = SIZE_T(1) << 30; size >= system.dwPageSize && regions_.size() < kMaxRegions;) {
        void *region = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
        if (region != nullptr)
            regions_.push_back(region);
        else
            size /= 2;
    }
}

AddressSpaceHog::~AddressSpaceHog()
{
    for (void *region : regions_)
        VirtualFree(region, 0, MEM_RELEASE);
}

size_t FreeGdiHandleCount()
{
    std::vector<HRGN> regions;
    regions.reserve(1 << 17);
    for (HRGN region; (region = CreateRectRgn(0, 0, 1, 1)) != nullptr;)
        regions.push_back(region);
    for (HRGN region : regions)
        DeleteObject(region);
    return regions.size();
}

/*
 * Allocates a block whose last byte touches a no-access page, so that running past the end faults
 * at once and the registered guard names the object.
 */
#include "guarded_block.h"

namespace {

size_t PageSize()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
}

} // namespace

GuardedBlock::GuardedBlock(size_t bytes, const char *object) : bytes_(bytes)
{
    const size_t page = PageSize();
    const size_t dataPages = (bytes + page - 1) / page;
    base_ = static_cast<BYTE *>(VirtualAlloc(nullptr, (dataPages + 1) * page, MEM_RESERVE | MEM_COMMIT,
                                             PAGE_READWRITE));
    if (base_ == nullptr)
        return;
    BYTE *guard = base_ + dataPages * page;
    DWORD old = 0;
    if (!VirtualProtect(guard, page, PAGE_NOACCESS, &old))
        return;
    // With 4096-byte pages, 124 bytes take one data page and start at offset 3972.
    data_ = guard - bytes;
    guard_ = std::make_unique<GuardRegistration>(guard, page, object, true, guard);
}

GuardedBlock::~GuardedBlock()
{
    // Unregistered first, so that no guard names freed addresses.
    guard_.reset();
    if (base_ != nullptr)
        VirtualFree(base_, 0, MEM_RELEASE);
}

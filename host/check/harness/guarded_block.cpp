/*
 * Lays out whole data pages followed by one guard page, with the data pushed up against the guard.
 * If the allocation or the protection fails, data_ stays null and the later calls change no
 * protection. MakeReadOnly and MakeStale work on all pages from base_ up to the guard, and
 * register what they protect so that FindGuard can name the object behind a fault.
 */
#include "check/harness/guarded_block.h"

namespace {

size_t PageSize()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
}

} // namespace

GuardedBlock::GuardedBlock(size_t bytes, const char *object) : bytes_(bytes), object_(object)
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
    // With 4096-byte pages, 100 bytes take one data page and start at offset 3996; 0 bytes take
    // none, so data_ equals the guard.
    data_ = guard - bytes;
    guard_ = std::make_unique<GuardRegistration>(guard, page, object, GuardPlace::AfterObject, guard);
}

void GuardedBlock::MakeReadOnly()
{
    BYTE *guard = data_ + bytes_;
    DWORD old = 0;
    if (data_ == nullptr || guard == base_ || !VirtualProtect(base_, guard - base_, PAGE_READONLY, &old))
        return;
    readOnly_ = std::make_unique<GuardRegistration>(data_, bytes_, object_, GuardPlace::ReadOnlyObject, data_);
    if (data_ != base_)
        before_ = std::make_unique<GuardRegistration>(base_, data_ - base_, object_, GuardPlace::BeforeObject, data_);
}

void GuardedBlock::MakeStale(const char *object)
{
    BYTE *guard = data_ + bytes_;
    DWORD old = 0;
    if (data_ == nullptr || guard == base_ || !VirtualProtect(base_, guard - base_, PAGE_NOACCESS, &old))
        return;
    stale_ = std::make_unique<GuardRegistration>(base_, guard - base_, object, GuardPlace::StaleObject, data_);
}

GuardedBlock::~GuardedBlock()
{
    // Registrations go before the memory: once released, the addresses may be handed to something
    // else.
    stale_.reset();
    guard_.reset();
    readOnly_.reset();
    before_.reset();
    if (base_ != nullptr)
        VirtualFree(base_, 0, MEM_RELEASE);
}

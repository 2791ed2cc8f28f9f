/*
 * Turns a code address into text and searches a stack for an address inside a given module,
 * reading mapped images directly. DescribeCodeAddress asks the memory map for the image, then the
 * export directory for a name, and falls back to plainer text when either yields nothing. Headers
 * serves both public functions and returns null when a signature does not match, so its callers
 * test for that first.
 */
#include "check/harness/code_location.h"

#include <cstdio>

namespace {

// The image that contains `address`, from the memory map alone.
const BYTE *ImageBase(uintptr_t address)
{
    MEMORY_BASIC_INFORMATION region = {};
    if (VirtualQuery(reinterpret_cast<const void *>(address), &region, sizeof(region)) == 0 ||
        region.Type != MEM_IMAGE)
        return nullptr;
    // An image is mapped as one allocation, so this is the module's base even for an address in a
    // later section, where BaseAddress would not be.
    return static_cast<const BYTE *>(region.AllocationBase);
}

const IMAGE_NT_HEADERS32 *Headers(const BYTE *base)
{
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(base + dos->e_lfanew);
    return nt->Signature == IMAGE_NT_SIGNATURE ? nt : nullptr;
}

// A library names itself in its export directory; a program has none.
const char *ExportName(const BYTE *base)
{
    const IMAGE_NT_HEADERS32 *nt = Headers(base);
    if (nt == nullptr)
        return nullptr;
    const IMAGE_DATA_DIRECTORY &exports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (exports.VirtualAddress == 0)
        return nullptr;
    const auto *directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + exports.VirtualAddress);
    return directory->Name != 0 ? reinterpret_cast<const char *>(base + directory->Name) : nullptr;
}

} // namespace

void DescribeCodeAddress(uintptr_t address, char *text, size_t room)
{
    const BYTE *base = ImageBase(address);
    const char *name = base != nullptr ? ExportName(base) : nullptr;
    // Base 0x10000000 and address 0x100014d0 give 0x14d0. Without a base this is the whole
    // address, and the last branch does not print it.
    const unsigned long offset = static_cast<unsigned long>(address - reinterpret_cast<uintptr_t>(base));
    if (name != nullptr)
        std::snprintf(text, room, "%s+0x%lx", name, offset);
    else if (base != nullptr)
        std::snprintf(text, room, "the module at 0x%08lx+0x%lx", static_cast<unsigned long>(uintptr_t(base)), offset);
    else
        std::snprintf(text, room, "0x%08lx", static_cast<unsigned long>(address));
}

uintptr_t FindCallerIn(HMODULE module, uintptr_t stackPointer)
{
    const IMAGE_NT_HEADERS32 *nt = module != nullptr ? Headers(reinterpret_cast<const BYTE *>(module)) : nullptr;
    if (nt == nullptr)
        return 0;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(module);
    const uintptr_t end = begin + nt->OptionalHeader.SizeOfImage;
    MEMORY_BASIC_INFORMATION region = {};
    if (VirtualQuery(reinterpret_cast<const void *>(stackPointer), &region, sizeof(region)) == 0)
        return 0;
    const uintptr_t stackEnd = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    // The start is rounded down to a whole slot, 0x0019f8a6 to 0x0019f8a4, and the limit keeps the
    // last read inside the region that VirtualQuery described.
    for (uintptr_t at = stackPointer & ~uintptr_t(3); at + 4 <= stackEnd; at += 4) {
        const uintptr_t value = *reinterpret_cast<const uintptr_t *>(at);
        if (value >= begin && value < end)
            return value;
    }
    return 0;
}

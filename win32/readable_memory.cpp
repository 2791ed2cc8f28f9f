/*
 * Asks the system about whole memory regions before a byte in them is read. ReadTerminatedText
 * puts that question again for each character, so it stops at the first one that cannot be read.
 */
#include "win32/readable_memory.h"

#include <windows.h>

#include <cstdint>

namespace {

bool IsReadableProtection(DWORD protect)
{
    // PAGE_GUARD is set beside a base protection: PAGE_READWRITE | PAGE_GUARD would pass the test
    // below, though reading there raises an exception.
    if ((protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0)
        return false;
    return (protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                       PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

} // namespace

bool IsReadable(const void *address, size_t bytes)
{
    if (address == nullptr)
        return false;
    uintptr_t at = reinterpret_cast<uintptr_t>(address);
    const uintptr_t end = at + bytes;
    // The sum wrapped past the top of the address space. Zero bytes give end == at, which skips
    // the loop and counts as readable.
    if (end < at)
        return false;
    while (at < end) {
        MEMORY_BASIC_INFORMATION region = {};
        if (VirtualQuery(reinterpret_cast<const void *>(at), &region, sizeof(region)) == 0 ||
            region.State != MEM_COMMIT || !IsReadableProtection(region.Protect))
            return false;
        // Pages of one region share state and protection, so go on at its end: from 0x11800 in a
        // region at 0x10000 of 0x3000 bytes, to 0x13000.
        at = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    }
    return true;
}

std::optional<std::string> ReadTerminatedText(const char *address, size_t maxLength)
{
    std::string text;
    // The bound is inclusive to leave room for the zero: with maxLength 3, "abc" is accepted and
    // "abcd" is not.
    for (size_t i = 0; i <= maxLength; ++i) {
        if (!IsReadable(address + i, 1))
            return std::nullopt;
        if (address[i] == '\0')
            return text;
        text += address[i];
    }
    return std::nullopt;
}

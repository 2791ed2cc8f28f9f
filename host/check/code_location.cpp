/*
 * Turns an address into module name and offset, formatted into the caller's buffer and cut to its
 * room.
 */
#include "code_location.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

void DescribeCodeAddress(uintptr_t address, char *text, size_t room)
{
    HMODULE module = nullptr;
    char path[MAX_PATH] = "";
    // The flags accept an address inside the module and leave its reference count alone, so there
    // is nothing to release.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(address), &module) ||
        GetModuleFileNameA(module, path, MAX_PATH) == 0) {
        std::snprintf(text, room, "0x%08lx", static_cast<unsigned long>(address));
        return;
    }
    const char *name = path;
    for (const char *c = path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    std::snprintf(text, room, "%s+0x%lx", name,
                  static_cast<unsigned long>(address - reinterpret_cast<uintptr_t>(module)));
}

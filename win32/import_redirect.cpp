#include "win32/import_redirect.h"

#include <cstdint>

namespace {

// Offsets in a loaded image count from its base, which is where the module handle points.
template <typename T>
T *AtOffset(HMODULE module, DWORD offset)
{
    return reinterpret_cast<T *>(reinterpret_cast<BYTE *>(module) + offset);
}

// Null when there is no DOS signature or no import directory; RedirectImport's loop then ends at
// once.
const IMAGE_IMPORT_DESCRIPTOR *FirstImport(HMODULE module)
{
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(module);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    const auto *nt = AtOffset<const IMAGE_NT_HEADERS32>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    return AtOffset<const IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress);
}

// The page that holds the entry may be read-only, so it is made writable for the store and then
// given back its old protection.
bool WriteEntry(ULONG_PTR *entry, const void *replacement)
{
    DWORD old = 0;
    if (!VirtualProtect(entry, sizeof(*entry), PAGE_READWRITE, &old))
        return false;
    *entry = reinterpret_cast<ULONG_PTR>(replacement);
    VirtualProtect(entry, sizeof(*entry), old, &old);
    return true;
}

// A module linked without a name table only has addresses to go by: the
// entry that holds the real function's address is the import.
bool RedirectByAddress(ULONG_PTR *entry, const char *dll, const char *function, const void *replacement)
{
    const HMODULE target = GetModuleHandleA(dll);
    const FARPROC real = target != nullptr ? GetProcAddress(target, function) : nullptr;
    bool redirected = false;
    // Goes through the whole table, as the address may stand in more than one entry; one
    // successful write is enough for true.
    for (; real != nullptr && *entry != 0; ++entry) {
        if (*entry == reinterpret_cast<ULONG_PTR>(real))
            redirected = WriteEntry(entry, replacement) || redirected;
    }
    return redirected;
}

bool RedirectByName(HMODULE module, const IMAGE_IMPORT_DESCRIPTOR &import, const char *function,
                    const void *replacement)
{
    const auto *names = AtOffset<const IMAGE_THUNK_DATA32>(module, import.OriginalFirstThunk);
    auto *entries = AtOffset<ULONG_PTR>(module, import.FirstThunk);
    // The two tables run in parallel: names[3] describes entries[3]. The names must come from the
    // first, since the loader fills the second with addresses.
    for (size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
        // An import by ordinal holds a number here, not the offset of a name.
        if (IMAGE_SNAP_BY_ORDINAL32(names[i].u1.Ordinal))
            continue;
        const auto *name = AtOffset<const IMAGE_IMPORT_BY_NAME>(module, names[i].u1.AddressOfData);
        if (lstrcmpA(reinterpret_cast<const char *>(name->Name), function) == 0)
            return WriteEntry(&entries[i], replacement);
    }
    return false;
}

} // namespace

bool RedirectImport(HMODULE module, const char *dll, const char *function, const void *replacement)
{
    for (const IMAGE_IMPORT_DESCRIPTOR *import = FirstImport(module); import != nullptr && import->Name != 0;
         ++import) {
        if (lstrcmpiA(AtOffset<const char>(module, import->Name), dll) != 0)
            continue;
        if (import->OriginalFirstThunk != 0)
            return RedirectByName(module, *import, function, replacement);
        return RedirectByAddress(AtOffset<ULONG_PTR>(module, import->FirstThunk), dll, function, replacement);
    }
    return false;
}

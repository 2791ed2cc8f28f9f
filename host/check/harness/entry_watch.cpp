/*
 * Registers a loader callback for the lifetime of an EntryWatch and redirects the resource and
 * heap calls of the named library when it is loaded. The constructor looks up the registration
 * function in ntdll and hands it the address of fileName_, which OnLibraryNotice gets back as its
 * context and compares with each loaded library's name. The cookie carries the registration to the
 * destructor; null means there is nothing to unregister.
 */
#include "check/harness/entry_watch.h"

#include "check/harness/resource_ledger.h"

namespace {

// The loader's records, as ntdll passes them; the SDK's headers lack them.
struct LoaderText {
    USHORT length; // in bytes
    USHORT maximumLength;
    const wchar_t *buffer;
};

struct LoadNotice {
    ULONG flags;
    const LoaderText *fullName;
    const LoaderText *baseName;
    void *base;
    ULONG imageSize;
};

constexpr ULONG kLibraryLoaded = 1;

using NotificationProc = void(CALLBACK *)(ULONG reason, const LoadNotice *notice, void *context);
using RegisterProc = LONG(NTAPI *)(ULONG flags, NotificationProc callback, void *context, void **cookie);
using UnregisterProc = LONG(NTAPI *)(void *cookie);

FARPROC FromNtdll(const char *name)
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr ? GetProcAddress(ntdll, name) : nullptr;
}

// Only the plug-in itself: its own dependencies are not its code. The
// loader cannot hold two libraries of one name, so the name tells it apart.
bool IsWatched(const LoadNotice &notice, const std::wstring &fileName)
{
    const LoaderText *name = notice.baseName;
    if (name == nullptr || name->buffer == nullptr)
        return false;
    // The record counts bytes and the comparison wants characters: 16 bytes are 8 characters. TRUE
    // ignores case, as file names do.
    return CompareStringOrdinal(name->buffer, name->length / sizeof(wchar_t), fileName.c_str(),
                                static_cast<int>(fileName.size()), TRUE) == CSTR_EQUAL;
}

void CALLBACK OnLibraryNotice(ULONG reason, const LoadNotice *notice, void *context)
{
    const auto *fileName = static_cast<const std::wstring *>(context);
    if (reason != kLibraryLoaded || notice == nullptr || !IsWatched(*notice, *fileName))
        return;
    const HMODULE plugin = static_cast<HMODULE>(notice->base);
    InstallResourceWrappers(plugin);
    InstallRuntimeHeapWrappers(plugin);
}

} // namespace

EntryWatch::EntryWatch(const std::wstring &fileName) : fileName_(fileName)
{
    const auto registerNotice =
        reinterpret_cast<RegisterProc>(reinterpret_cast<void *>(FromNtdll("LdrRegisterDllNotification")));
    // Zero is success. The loader keeps the address of fileName_, so the object must stay in place
    // until the destructor has unregistered it.
    if (registerNotice == nullptr || registerNotice(0, OnLibraryNotice, &fileName_, &cookie_) != 0)
        cookie_ = nullptr;
}

EntryWatch::~EntryWatch()
{
    const auto unregister =
        reinterpret_cast<UnregisterProc>(reinterpret_cast<void *>(FromNtdll("LdrUnregisterDllNotification")));
    if (cookie_ != nullptr && unregister != nullptr)
        unregister(cookie_);
}

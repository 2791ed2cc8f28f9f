// The counting wrappers that the plug-in's imports are pointed at. Each
// calls the real function (the checker's own imports still lead there) and
// tells the ledger what came into being or went.
#include "check/harness/plugin_threads.h"
#include "check/harness/resource_ledger.h"
#include "win32/import_redirect.h"

namespace {

ResourceLedger &Ledger()
{
    return ResourceLedger::Instance();
}

template <typename Handle>
Handle Track(Handle handle, ResourceKind kind, const char *creator)
{
    // Null from a failed creation is passed on too: the ledger counts it as an event but records
    // no object.
    Ledger().Created(handle, kind, creator);
    return handle;
}

// For the deleting functions that answer non-zero on success.
template <typename Result>
Result Untrack(Result deleted, const void *handle, HandleFamily family)
{
    // The real call has already run, as its result is the argument. After a failed deletion the
    // object still exists, so its entry stays.
    if (deleted)
        Ledger().Deleted(handle, family);
    return deleted;
}

// For the freeing functions that answer null on success.
void *UntrackFreed(void *failed, void *memory)
{
    // Freeing null also answers null, so the result alone cannot tell whether a block went; the
    // second test keeps null out of the ledger.
    if (failed == nullptr && memory != nullptr)
        Ledger().Deleted(memory, HandleFamily::Memory);
    return failed;
}

// A block that a reallocation moved is the old one gone and a new one made.
void *TrackMoved(void *moved, void *memory, ResourceKind kind, const char *creator)
{
    // On failure the old block is still valid and keeps its entry. A block resized in place keeps
    // its entry too, with its first creator and run: one from LocalAlloc stays under "LocalAlloc",
    // and only when it moves does it become one of "LocalReAlloc", made in the current run.
    if (moved != nullptr && moved != memory) {
        Ledger().Deleted(memory, HandleFamily::Memory);
        Ledger().Created(moved, kind, creator);
    }
    return moved;
}

HBITMAP WINAPI CountedCreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section,
                                       DWORD offset)
{
    // Asked before the real call, so an ordered failure creates nothing that would have to be
    // undone or tracked. The question itself numbers the call, so it must be asked once per call,
    // whatever the answer.
    if (Ledger().TakeFailure("CreateDIBSection")) {
        // The real function also leaves a null pixel pointer when it fails; a caller that tests
        // the pointer instead of the handle must see the same.
        if (bits != nullptr)
            *bits = nullptr;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Track(CreateDIBSection(dc, info, usage, bits, section, offset), ResourceKind::Image, "CreateDIBSection");
}

HBITMAP WINAPI CountedCreateBitmap(int width, int height, UINT planes, UINT bits, const void *pixels)
{
    // Of the bitmap creators here, CreateDIBSection alone asks TakeFailure. Calls of this one are
    // not numbered, so FailCall cannot make them fail; a real failure still passes through as
    // null.
    return Track(CreateBitmap(width, height, planes, bits, pixels), ResourceKind::Image, "CreateBitmap");
}

HBITMAP WINAPI CountedCreateBitmapIndirect(const BITMAP *bitmap)
{
    return Track(CreateBitmapIndirect(bitmap), ResourceKind::Image, "CreateBitmapIndirect");
}

HBITMAP WINAPI CountedCreateCompatibleBitmap(HDC dc, int width, int height)
{
    // The kind is Image whatever the device context, so a bitmap made only for drawing is listed
    // along with the images.
    return Track(CreateCompatibleBitmap(dc, width, height), ResourceKind::Image, "CreateCompatibleBitmap");
}

HBITMAP WINAPI CountedCreateDIBitmap(HDC dc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                                     const BITMAPINFO *info, UINT usage)
{
    return Track(CreateDIBitmap(dc, header, init, bits, info, usage), ResourceKind::Image, "CreateDIBitmap");
}

HPALETTE WINAPI CountedCreatePalette(const LOGPALETTE *palette)
{
    // Calls are numbered by function name, apart from those of CreateDIBSection: number 2 here is
    // the second palette, however many images came before it.
    if (Ledger().TakeFailure("CreatePalette")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Track(CreatePalette(palette), ResourceKind::Palette, "CreatePalette");
}

HPALETTE WINAPI CountedCreateHalftonePalette(HDC dc)
{
    return Track(CreateHalftonePalette(dc), ResourceKind::Palette, "CreateHalftonePalette");
}

HBRUSH WINAPI CountedCreateSolidBrush(COLORREF color)
{
    // Brushes, pens, fonts and regions share the kind GdiObject; only the creator's name tells
    // them apart in the counts.
    return Track(CreateSolidBrush(color), ResourceKind::GdiObject, "CreateSolidBrush");
}

HPEN WINAPI CountedCreatePen(int style, int width, COLORREF color)
{
    return Track(CreatePen(style, width, color), ResourceKind::GdiObject, "CreatePen");
}

HFONT WINAPI CountedCreateFontIndirectA(const LOGFONTA *font)
{
    return Track(CreateFontIndirectA(font), ResourceKind::GdiObject, "CreateFontIndirectA");
}

HRGN WINAPI CountedCreateRectRgn(int left, int top, int right, int bottom)
{
    return Track(CreateRectRgn(left, top, right, bottom), ResourceKind::GdiObject, "CreateRectRgn");
}

BOOL WINAPI CountedDeleteObject(HGDIOBJ object)
{
    // DeleteObject is given a handle without its type, so one report has to serve images,
    // palettes, brushes, pens, fonts and regions. That works because the ledger's key holds the
    // family and not the kind. This is also where the deletion of the host's own image or palette
    // comes to light, as such a handle has no entry among the plug-in's.
    return Untrack(DeleteObject(object), object, HandleFamily::Gdi);
}

HDC WINAPI CountedCreateCompatibleDC(HDC dc)
{
    return Track(CreateCompatibleDC(dc), ResourceKind::DeviceContext, "CreateCompatibleDC");
}

HDC WINAPI CountedCreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA *mode)
{
    return Track(CreateDCA(driver, device, port, mode), ResourceKind::DeviceContext, "CreateDCA");
}

BOOL WINAPI CountedDeleteDC(HDC dc)
{
    // Uses the same family as DeleteObject and ReleaseDC, since the kind DeviceContext belongs to
    // Gdi.
    return Untrack(DeleteDC(dc), dc, HandleFamily::Gdi);
}

HDC WINAPI CountedGetDC(HWND window)
{
    // The context is borrowed from the window, not made, but it must be given back and so counts
    // as live until then. A window with a context of its own gives the same handle each time; two
    // calls then share one entry.
    return Track(GetDC(window), ResourceKind::DeviceContext, "GetDC");
}

HDC WINAPI CountedGetWindowDC(HWND window)
{
    return Track(GetWindowDC(window), ResourceKind::DeviceContext, "GetWindowDC");
}

int WINAPI CountedReleaseDC(HWND window, HDC dc)
{
    // ReleaseDC answers with an int, not a BOOL; Untrack takes either and only tests for non-zero.
    return Untrack(ReleaseDC(window, dc), dc, HandleFamily::Gdi);
}

HLOCAL WINAPI CountedLocalAlloc(UINT flags, SIZE_T bytes)
{
    // With LMEM_MOVEABLE the value is a handle and not the block's address. LocalFree takes that
    // same value, so the entry is still found.
    return Track(LocalAlloc(flags, bytes), ResourceKind::LocalMemory, "LocalAlloc");
}

HLOCAL WINAPI CountedLocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags)
{
    return TrackMoved(LocalReAlloc(memory, bytes, flags), memory, ResourceKind::LocalMemory, "LocalReAlloc");
}

HLOCAL WINAPI CountedLocalFree(HLOCAL memory)
{
    return UntrackFreed(LocalFree(memory), memory);
}

HGLOBAL WINAPI CountedGlobalAlloc(UINT flags, SIZE_T bytes)
{
    // Shares the kind LocalMemory with LocalAlloc, so in the counts by kind the two are one; the
    // counts by maker keep them apart.
    return Track(GlobalAlloc(flags, bytes), ResourceKind::LocalMemory, "GlobalAlloc");
}

HGLOBAL WINAPI CountedGlobalFree(HGLOBAL memory)
{
    return UntrackFreed(GlobalFree(memory), memory);
}

LPVOID WINAPI CountedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    // The heap is not recorded: the address alone is the key, as no two live blocks of a process
    // share one.
    return Track(HeapAlloc(heap, flags, bytes), ResourceKind::HeapMemory, "HeapAlloc");
}

LPVOID WINAPI CountedHeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes)
{
    // With HEAP_REALLOC_IN_PLACE_ONLY the block cannot move, so such a call reports nothing.
    return TrackMoved(HeapReAlloc(heap, flags, memory, bytes), memory, ResourceKind::HeapMemory, "HeapReAlloc");
}

BOOL WINAPI CountedHeapFree(HANDLE heap, DWORD flags, LPVOID memory)
{
    const BOOL freed = HeapFree(heap, flags, memory);
    // HeapFree accepts null and succeeds. Untrack would report that as a deletion and add an
    // event, so null is tested for here.
    if (freed && memory != nullptr)
        Ledger().Deleted(memory, HandleFamily::Memory);
    return freed;
}

// Kernel objects come back as null or INVALID_HANDLE_VALUE on failure.
HANDLE TrackKernel(HANDLE handle, const char *creator)
{
    // INVALID_HANDLE_VALUE is not null, so unless it were changed here a failed CreateFile would
    // be recorded as an open object that nobody closes. The caller still gets the value as it
    // came.
    Ledger().Created(handle == INVALID_HANDLE_VALUE ? nullptr : handle, ResourceKind::KernelObject, creator);
    return handle;
}

// A named object is told apart by its maker: no runtime names the objects it
// keeps for itself, so none of a named one's growth is the runtime's.
template <typename Char>
const char *Maker(const Char *name, const char *unnamed, const char *named)
{
    // An empty name counts as none. Both choices must be string literals or live as long, since
    // the ledger keeps the pointer.
    return name != nullptr && *name != 0 ? named : unnamed;
}

HANDLE WINAPI CountedCreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual, BOOL initial, LPCSTR name)
{
    // If an event of that name exists already, Windows opens it and gives a new handle. That
    // handle has to be closed like any other, so it is counted as a creation.
    return TrackKernel(CreateEventA(security, manual, initial, name),
                       Maker(name, "CreateEventA", "CreateEventA with a name"));
}

HANDLE WINAPI CountedCreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initial, LONG maximum, LPCSTR name)
{
    return TrackKernel(CreateSemaphoreA(security, initial, maximum, name),
                       Maker(name, "CreateSemaphoreA", "CreateSemaphoreA with a name"));
}

HANDLE WINAPI CountedCreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCSTR name)
{
    // The ledger follows the handle, not who owns the mutex: ReleaseMutex changes nothing in it,
    // and only closing the handle ends the entry.
    return TrackKernel(CreateMutexA(security, owned, name), Maker(name, "CreateMutexA", "CreateMutexA with a name"));
}

HANDLE WINAPI CountedCreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manual, BOOL initial, LPCWSTR name)
{
    // The wide functions have creator names of their own, so the counts by maker list
    // "CreateEventW" apart from "CreateEventA".
    return TrackKernel(CreateEventW(security, manual, initial, name),
                       Maker(name, "CreateEventW", "CreateEventW with a name"));
}

HANDLE WINAPI CountedCreateSemaphoreW(LPSECURITY_ATTRIBUTES security, LONG initial, LONG maximum, LPCWSTR name)
{
    return TrackKernel(CreateSemaphoreW(security, initial, maximum, name),
                       Maker(name, "CreateSemaphoreW", "CreateSemaphoreW with a name"));
}

HANDLE WINAPI CountedCreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCWSTR name)
{
    return TrackKernel(CreateMutexW(security, owned, name), Maker(name, "CreateMutexW", "CreateMutexW with a name"));
}

HANDLE WINAPI CountedCreateWaitableTimerA(LPSECURITY_ATTRIBUTES security, BOOL manual, LPCSTR name)
{
    // A waitable timer is closed with CloseHandle, so it is a KernelObject. ResourceKind::Timer
    // has another family, and an entry under it would not be found by CountedCloseHandle.
    return TrackKernel(CreateWaitableTimerA(security, manual, name),
                       Maker(name, "CreateWaitableTimerA", "CreateWaitableTimerA with a name"));
}

HANDLE WINAPI CountedCreateWaitableTimerW(LPSECURITY_ATTRIBUTES security, BOOL manual, LPCWSTR name)
{
    return TrackKernel(CreateWaitableTimerW(security, manual, name),
                       Maker(name, "CreateWaitableTimerW", "CreateWaitableTimerW with a name"));
}

// Opening a named object gives a handle of the plug-in's own to close.
HANDLE WINAPI CountedOpenEventA(DWORD access, BOOL inherit, LPCSTR name)
{
    // Opening goes by name in any case, so there is no unnamed variant to tell apart and Maker is
    // not needed.
    return TrackKernel(OpenEventA(access, inherit, name), "OpenEventA");
}

HANDLE WINAPI CountedOpenEventW(DWORD access, BOOL inherit, LPCWSTR name)
{
    return TrackKernel(OpenEventW(access, inherit, name), "OpenEventW");
}

HANDLE WINAPI CountedOpenMutexA(DWORD access, BOOL inherit, LPCSTR name)
{
    return TrackKernel(OpenMutexA(access, inherit, name), "OpenMutexA");
}

HANDLE WINAPI CountedOpenMutexW(DWORD access, BOOL inherit, LPCWSTR name)
{
    return TrackKernel(OpenMutexW(access, inherit, name), "OpenMutexW");
}

HANDLE WINAPI CountedOpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name)
{
    return TrackKernel(OpenSemaphoreA(access, inherit, name), "OpenSemaphoreA");
}

HANDLE WINAPI CountedOpenSemaphoreW(DWORD access, BOOL inherit, LPCWSTR name)
{
    return TrackKernel(OpenSemaphoreW(access, inherit, name), "OpenSemaphoreW");
}

HANDLE WINAPI CountedCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE pattern)
{
    // Here failure is INVALID_HANDLE_VALUE and not null, the case that TrackKernel turns into null
    // for the ledger.
    return TrackKernel(CreateFileW(path, access, share, security, disposition, flags, pattern), "CreateFileW");
}

HANDLE WINAPI CountedCreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD high,
                                        DWORD low, LPCWSTR name)
{
    // The mapping has a handle apart from the file's: a plug-in that opens a file and maps it has
    // two entries, and must close both handles.
    return TrackKernel(CreateFileMappingW(file, security, protect, high, low, name),
                       Maker(name, "CreateFileMappingW", "CreateFileMappingW with a name"));
}

HANDLE WINAPI CountedCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE pattern)
{
    return TrackKernel(CreateFileA(path, access, share, security, disposition, flags, pattern), "CreateFileA");
}

HANDLE WINAPI CountedCreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD high,
                                        DWORD low, LPCSTR name)
{
    return TrackKernel(CreateFileMappingA(file, security, protect, high, low, name),
                       Maker(name, "CreateFileMappingA", "CreateFileMappingA with a name"));
}

HANDLE WINAPI CountedCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                                  LPVOID parameter, DWORD flags, LPDWORD id)
{
    const HANDLE thread = CreateThread(security, stack, start, parameter, flags, id);
    // Recorded before the plug-in gets the handle, since it may close it at once. Closing does not
    // end the thread: the ledger's entry goes then, while the thread may run on, so the two
    // records are kept separately.
    RecordPluginThread(thread);
    return TrackKernel(thread, "CreateThread");
}

BOOL WINAPI CountedCloseHandle(HANDLE handle)
{
    // Serves all kernel handles, whichever function made them. One that the ledger does not know
    // only adds an event, because outside the Gdi family an unmatched deletion is not compared
    // with the host's handles.
    return Untrack(CloseHandle(handle), handle, HandleFamily::Kernel);
}

// One import to redirect: the library and function it is imported by, and the wrapper to call
// instead. The replacement is an untyped pointer, so the compiler cannot check it: it must have
// the parameters, result and WINAPI convention of the real function, or the plug-in's call would
// pass its arguments wrongly.
struct Wrapper {
    const char *dll;
    const char *function;
    const void *replacement;
};

// A wrapper takes effect only through its row here. Creating and deleting functions belong
// together: without the row of CloseHandle, for example, each event the plug-in creates and
// properly closes would stay in the ledger as alive.
const Wrapper kWrappers[] = {
    {"gdi32.dll", "CreateDIBSection", reinterpret_cast<const void *>(CountedCreateDIBSection)},
    {"gdi32.dll", "CreateBitmap", reinterpret_cast<const void *>(CountedCreateBitmap)},
    {"gdi32.dll", "CreateBitmapIndirect", reinterpret_cast<const void *>(CountedCreateBitmapIndirect)},
    {"gdi32.dll", "CreateCompatibleBitmap", reinterpret_cast<const void *>(CountedCreateCompatibleBitmap)},
    {"gdi32.dll", "CreateDIBitmap", reinterpret_cast<const void *>(CountedCreateDIBitmap)},
    {"gdi32.dll", "CreatePalette", reinterpret_cast<const void *>(CountedCreatePalette)},
    {"gdi32.dll", "CreateHalftonePalette", reinterpret_cast<const void *>(CountedCreateHalftonePalette)},
    {"gdi32.dll", "CreateSolidBrush", reinterpret_cast<const void *>(CountedCreateSolidBrush)},
    {"gdi32.dll", "CreatePen", reinterpret_cast<const void *>(CountedCreatePen)},
    {"gdi32.dll", "CreateFontIndirectA", reinterpret_cast<const void *>(CountedCreateFontIndirectA)},
    {"gdi32.dll", "CreateRectRgn", reinterpret_cast<const void *>(CountedCreateRectRgn)},
    {"gdi32.dll", "DeleteObject", reinterpret_cast<const void *>(CountedDeleteObject)},
    {"gdi32.dll", "CreateCompatibleDC", reinterpret_cast<const void *>(CountedCreateCompatibleDC)},
    {"gdi32.dll", "CreateDCA", reinterpret_cast<const void *>(CountedCreateDCA)},
    {"gdi32.dll", "DeleteDC", reinterpret_cast<const void *>(CountedDeleteDC)},
    {"user32.dll", "GetDC", reinterpret_cast<const void *>(CountedGetDC)},
    {"user32.dll", "GetWindowDC", reinterpret_cast<const void *>(CountedGetWindowDC)},
    {"user32.dll", "ReleaseDC", reinterpret_cast<const void *>(CountedReleaseDC)},
    {"kernel32.dll", "LocalAlloc", reinterpret_cast<const void *>(CountedLocalAlloc)},
    {"kernel32.dll", "LocalReAlloc", reinterpret_cast<const void *>(CountedLocalReAlloc)},
    {"kernel32.dll", "LocalFree", reinterpret_cast<const void *>(CountedLocalFree)},
    {"kernel32.dll", "GlobalAlloc", reinterpret_cast<const void *>(CountedGlobalAlloc)},
    {"kernel32.dll", "GlobalFree", reinterpret_cast<const void *>(CountedGlobalFree)},
    {"kernel32.dll", "HeapAlloc", reinterpret_cast<const void *>(CountedHeapAlloc)},
    {"kernel32.dll", "HeapReAlloc", reinterpret_cast<const void *>(CountedHeapReAlloc)},
    {"kernel32.dll", "HeapFree", reinterpret_cast<const void *>(CountedHeapFree)},
    {"kernel32.dll", "CreateEventA", reinterpret_cast<const void *>(CountedCreateEventA)},
    {"kernel32.dll", "CreateSemaphoreA", reinterpret_cast<const void *>(CountedCreateSemaphoreA)},
    {"kernel32.dll", "CreateMutexA", reinterpret_cast<const void *>(CountedCreateMutexA)},
    {"kernel32.dll", "CreateEventW", reinterpret_cast<const void *>(CountedCreateEventW)},
    {"kernel32.dll", "CreateSemaphoreW", reinterpret_cast<const void *>(CountedCreateSemaphoreW)},
    {"kernel32.dll", "CreateMutexW", reinterpret_cast<const void *>(CountedCreateMutexW)},
    {"kernel32.dll", "CreateWaitableTimerA", reinterpret_cast<const void *>(CountedCreateWaitableTimerA)},
    {"kernel32.dll", "CreateWaitableTimerW", reinterpret_cast<const void *>(CountedCreateWaitableTimerW)},
    {"kernel32.dll", "OpenEventA", reinterpret_cast<const void *>(CountedOpenEventA)},
    {"kernel32.dll", "OpenEventW", reinterpret_cast<const void *>(CountedOpenEventW)},
    {"kernel32.dll", "OpenMutexA", reinterpret_cast<const void *>(CountedOpenMutexA)},
    {"kernel32.dll", "OpenMutexW", reinterpret_cast<const void *>(CountedOpenMutexW)},
    {"kernel32.dll", "OpenSemaphoreA", reinterpret_cast<const void *>(CountedOpenSemaphoreA)},
    {"kernel32.dll", "OpenSemaphoreW", reinterpret_cast<const void *>(CountedOpenSemaphoreW)},
    {"kernel32.dll", "CreateFileA", reinterpret_cast<const void *>(CountedCreateFileA)},
    {"kernel32.dll", "CreateFileW", reinterpret_cast<const void *>(CountedCreateFileW)},
    {"kernel32.dll", "CreateFileMappingW", reinterpret_cast<const void *>(CountedCreateFileMappingW)},
    {"kernel32.dll", "CreateFileMappingA", reinterpret_cast<const void *>(CountedCreateFileMappingA)},
    {"kernel32.dll", "CreateThread", reinterpret_cast<const void *>(CountedCreateThread)},
    {"kernel32.dll", "CloseHandle", reinterpret_cast<const void *>(CountedCloseHandle)},
};

} // namespace

// To be called before the plug-in makes the objects that are to be counted: what it made earlier
// has no entry, and its later deletion matches nothing.
void InstallResourceWrappers(HMODULE plugin)
{
    for (const Wrapper &wrapper : kWrappers)
        RedirectImport(plugin, wrapper.dll, wrapper.function, wrapper.replacement);
    // Registry keys, timers, hooks and window classes are redirected along with the table above,
    // so a caller that wants everything needs no second call for them. The C runtime's heap and
    // thread functions are not included and have installers of their own.
    InstallSystemObjectWrappers(plugin);
}

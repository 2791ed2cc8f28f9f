// Wrappers for what the plug-in takes from the C runtime through its imports
// of msvcrt or the universal runtime: the heap (malloc, calloc, realloc and
// free, where operator new and delete of a C++ plug-in end too), served from
// the plug-in heap with its guards and counted in the ledger, and the
// starting of threads (_beginthreadex, _beginthread, where std::thread ends),
// recorded. A block the runtime made itself (strdup's) goes back to the
// runtime the plug-in imports.
#include "check/harness/plugin_heap.h"
#include "check/harness/plugin_threads.h"
#include "check/harness/resource_ledger.h"
#include "win32/import_redirect.h"

#include <cstddef>
#include <cstdint>

namespace {

using MallocFunction = void *(__cdecl *)(size_t);
using CallocFunction = void *(__cdecl *)(size_t, size_t);
using ReallocFunction = void *(__cdecl *)(void *, size_t);
using FreeFunction = void(__cdecl *)(void *);
using BeginThreadExFunction = uintptr_t(__cdecl *)(void *, unsigned, unsigned(__stdcall *)(void *), void *, unsigned,
                                                   unsigned *);
using BeginThreadFunction = uintptr_t(__cdecl *)(void(__cdecl *)(void *), unsigned, void *);

struct RuntimeHeap {
    MallocFunction malloc = nullptr;
    CallocFunction calloc = nullptr;
    ReallocFunction realloc = nullptr;
    FreeFunction free = nullptr;
};

struct RuntimeThreads {
    BeginThreadExFunction beginThreadEx = nullptr;
    BeginThreadFunction beginThread = nullptr;
};

RuntimeHeap g_heap;
RuntimeThreads g_threads;

void *__cdecl CountedMalloc(size_t bytes)
{
    void *block = PluginHeapAllocate(bytes, false, "malloc");
    ResourceLedger::Instance().Created(block, ResourceKind::HeapMemory, "malloc");
    return block;
}

void *__cdecl CountedCalloc(size_t count, size_t bytes)
{
    if (bytes != 0 && count > SIZE_MAX / bytes)
        return nullptr;
    void *block = PluginHeapAllocate(count * bytes, true, "calloc");
    ResourceLedger::Instance().Created(block, ResourceKind::HeapMemory, "calloc");
    return block;
}

void __cdecl CountedFree(void *block)
{
    if (block != nullptr)
        ResourceLedger::Instance().Deleted(block, HandleFamily::Memory);
    PluginHeapFree(block, g_heap.free);
}

void *__cdecl CountedRealloc(void *block, size_t bytes)
{
    // realloc(p, 0) frees p and answers null, as the system's runtime does.
    if (block != nullptr && bytes == 0) {
        CountedFree(block);
        return nullptr;
    }
    void *moved = PluginHeapReallocate(block, bytes, g_heap.realloc);
    ResourceLedger &ledger = ResourceLedger::Instance();
    // A failed one keeps p.
    if (block != nullptr && moved != nullptr && moved != block)
        ledger.Deleted(block, HandleFamily::Memory);
    if (moved != nullptr && moved != block)
        ledger.Created(moved, ResourceKind::HeapMemory, "realloc");
    return moved;
}

uintptr_t __cdecl RecordedBeginThreadEx(void *security, unsigned stack, unsigned(__stdcall *start)(void *),
                                        void *argument, unsigned flags, unsigned *id)
{
    const uintptr_t thread = g_threads.beginThreadEx(security, stack, start, argument, flags, id);
    RecordPluginThread(reinterpret_cast<HANDLE>(thread));
    return thread;
}

uintptr_t __cdecl RecordedBeginThread(void(__cdecl *start)(void *), unsigned stack, void *argument)
{
    const uintptr_t thread = g_threads.beginThread(start, stack, argument);
    RecordPluginThread(thread == uintptr_t(-1) ? nullptr : reinterpret_cast<HANDLE>(thread));
    return thread;
}

// The runtimes a plug-in's heap calls come from: the system's C runtime that
// mingw builds use, and the universal runtime of newer compilers, whose
// import libraries name its API sets.
const char *const kRuntimes[] = {"msvcrt.dll", "ucrtbase.dll", "api-ms-win-crt-heap-l1-1-0.dll"};
const char *const kThreadRuntimes[] = {"msvcrt.dll", "ucrtbase.dll", "api-ms-win-crt-runtime-l1-1-0.dll"};

bool FindRuntimeHeap(const char *runtime, RuntimeHeap &heap)
{
    const HMODULE module = GetModuleHandleA(runtime);
    if (module == nullptr)
        return false;
    heap.malloc = reinterpret_cast<MallocFunction>(reinterpret_cast<void *>(GetProcAddress(module, "malloc")));
    heap.calloc = reinterpret_cast<CallocFunction>(reinterpret_cast<void *>(GetProcAddress(module, "calloc")));
    heap.realloc = reinterpret_cast<ReallocFunction>(reinterpret_cast<void *>(GetProcAddress(module, "realloc")));
    heap.free = reinterpret_cast<FreeFunction>(reinterpret_cast<void *>(GetProcAddress(module, "free")));
    return heap.malloc != nullptr && heap.calloc != nullptr && heap.realloc != nullptr && heap.free != nullptr;
}

} // namespace

void InstallRuntimeHeapWrappers(HMODULE plugin)
{
    for (const char *runtime : kRuntimes) {
        RuntimeHeap heap;
        if (!FindRuntimeHeap(runtime, heap))
            continue;
        g_heap = heap;
        // The runtime the plug-in takes malloc from is the one whose heap it uses.
        if (!RedirectImport(plugin, runtime, "malloc", reinterpret_cast<const void *>(CountedMalloc)))
            continue;
        RedirectImport(plugin, runtime, "calloc", reinterpret_cast<const void *>(CountedCalloc));
        RedirectImport(plugin, runtime, "realloc", reinterpret_cast<const void *>(CountedRealloc));
        RedirectImport(plugin, runtime, "free", reinterpret_cast<const void *>(CountedFree));
        return;
    }
}

void InstallRuntimeThreadWrappers(HMODULE plugin)
{
    for (const char *runtime : kThreadRuntimes) {
        const HMODULE module = GetModuleHandleA(runtime);
        if (module == nullptr)
            continue;
        g_threads.beginThreadEx = reinterpret_cast<BeginThreadExFunction>(reinterpret_cast<void *>(GetProcAddress(module, "_beginthreadex")));
        g_threads.beginThread = reinterpret_cast<BeginThreadFunction>(reinterpret_cast<void *>(GetProcAddress(module, "_beginthread")));
        if (g_threads.beginThreadEx == nullptr || g_threads.beginThread == nullptr)
            continue;
        const bool ex =
            RedirectImport(plugin, runtime, "_beginthreadex", reinterpret_cast<const void *>(RecordedBeginThreadEx));
        const bool plain =
            RedirectImport(plugin, runtime, "_beginthread", reinterpret_cast<const void *>(RecordedBeginThread));
        if (ex || plain)
            return;
    }
}

// What the plug-in's own calls created and deleted: images, palettes, other
// GDI objects, device contexts, memory blocks, kernel objects, registry keys,
// the thread's timers, window hooks and window classes, each
// counted from the moment the plug-in gets it until it deletes it or hands
// it back through the context. The counting wrappers (resource_wrappers.*)
// report to the one ledger of the process; they can also make the Nth call
// of a creating function fail, as a host low on memory would see it.
// A thread of the plug-in calls the wrappers while the checker reads the
// ledger (a block freed as the thread starts, while the filter still runs or
// the checker already judges the run), so every use of it takes its lock.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <vector>

enum class ResourceKind {
    Image,
    Palette,
    GdiObject,
    DeviceContext,
    LocalMemory,
    HeapMemory,
    KernelObject,
    RegistryKey,
    Timer,
    WindowHook,
    WindowClass
};

const char *KindName(ResourceKind kind);
// The name of more than one: "images", "window classes".
std::string KindNames(ResourceKind kind);

// Handles of different families may share values: a GDI handle, a kernel
// handle and a memory address are told apart by who deletes them.
enum class HandleFamily { Gdi, Memory, Kernel, Registry, Timer, Hook, WindowClass };
HandleFamily FamilyOf(ResourceKind kind);

// Objects that the checker compares exactly after every run; the others
// (heap blocks and kernel objects, which a static runtime also allocates
// once for itself) are compared between the first and the last run only.
bool IsCountedPerRun(ResourceKind kind);

// Kinds whose objects call into the plug-in's code: alive after the unload,
// they would run code that is no longer there.
bool CallsIntoPlugin(ResourceKind kind);

struct LiveResource {
    uintptr_t handle;
    ResourceKind kind;
    const char *creator;
    uint32_t run;
    uintptr_t owner; // the module a window class was registered for; else 0
};

class ResourceLedger {
public:
    static ResourceLedger &Instance();

    // A new run: the host's handles as the context holds them, and no call failed yet.
    void BeginRun(uint32_t run, HGDIOBJ hostImage, HGDIOBJ hostPalette);
    // Makes call `number` (from 1) of `function` in each run fail; 0: none.
    void FailCall(const std::string &function, uint32_t number);

    // From the wrappers.
    bool TakeFailure(const char *function); // counts the call; true: it must fail
    void Created(const void *handle, ResourceKind kind, const char *creator, uintptr_t owner = 0);
    void Deleted(const void *handle, HandleFamily family);

    // The checker took this GDI handle from the context and deleted it itself.
    void Forget(const void *handle);
    // A result the host keeps past the run, which the plug-in must leave
    // alone; released: false when the plug-in deleted it meanwhile.
    void HoldForHost(const void *handle);
    bool ReleaseFromHost(const void *handle);

    uint32_t Calls(const std::string &function) const;
    bool hostImageDeleted() const;
    bool hostPaletteDeleted() const;
    uint32_t eventsThisRun() const;

    // Everything the current run created that is still alive.
    std::vector<LiveResource> LiveFromThisRun() const;
    // Everything alive of the kinds that call into the plug-in's code, taken
    // out of the ledger: the checker removes them itself.
    std::vector<LiveResource> TakeCallingIntoPlugin();
    // How many of each kind are alive, whenever they were made; and of each
    // kind by the function that made them.
    std::map<ResourceKind, uint32_t> LiveCounts() const;
    std::map<std::pair<ResourceKind, std::string>, uint32_t> LiveCountsByMaker() const;

private:
    ResourceLedger() = default;

    using Key = std::pair<HandleFamily, uintptr_t>;
    static Key GdiKey(const void *handle) { return {HandleFamily::Gdi, reinterpret_cast<uintptr_t>(handle)}; }

    mutable std::mutex lock_;
    std::map<Key, LiveResource> live_;
    std::map<uintptr_t, bool> hostHeld_; // handle: deleted by the plug-in
    std::map<std::string, uint32_t> calls_;
    std::string failFunction_;
    uint32_t failNumber_ = 0;
    uint32_t run_ = 0;
    uint32_t events_ = 0;
    uintptr_t hostImage_ = 0;
    uintptr_t hostPalette_ = 0;
    bool hostImageDeleted_ = false;
    bool hostPaletteDeleted_ = false;
};

// Redirects the plug-in module's imports of the creating and deleting
// functions of gdi32, user32, kernel32 and advapi32 to the counting wrappers.
void InstallResourceWrappers(HMODULE plugin);
// Those of registry keys, timers, hooks and window classes alone.
void InstallSystemObjectWrappers(HMODULE plugin);
// Kills the timers, removes the hooks and unregisters the window classes the
// plug-in left, once it has unloaded, and says which they were.
std::vector<LiveResource> RemoveCallingIntoPlugin();
// The same for the C runtime's heap functions, of whichever runtime the
// plug-in imports them from.
void InstallRuntimeHeapWrappers(HMODULE plugin);
// Records the threads the plug-in starts through the C runtime.
void InstallRuntimeThreadWrappers(HMODULE plugin);

/*
 * Keeps one table of live objects, keyed by handle family and value: creation reports fill it,
 * deletion reports empty it, and the queries read it back by run, kind or creator. BeginRun sets
 * the number that later entries carry and clears the counts of that run, while the table and the
 * ordered failure last from run to run. Host handles are kept apart, so that a GDI deletion
 * matching nothing in the table can be charged to them. Members that touch this state hold one
 * non-recursive lock, so none of them may call another.
 */
#include "check/harness/resource_ledger.h"

const char *KindName(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::Image: return "image";
    case ResourceKind::Palette: return "palette";
    case ResourceKind::GdiObject: return "GDI object";
    case ResourceKind::DeviceContext: return "device context";
    case ResourceKind::LocalMemory: return "memory block";
    case ResourceKind::HeapMemory: return "heap block";
    case ResourceKind::KernelObject: return "kernel object";
    case ResourceKind::RegistryKey: return "registry key";
    case ResourceKind::Timer: return "timer";
    case ResourceKind::WindowHook: return "window hook";
    case ResourceKind::WindowClass: return "window class";
    }
    return "resource";
}

std::string KindNames(ResourceKind kind)
{
    // back() needs a name that is not empty; KindName gives "resource" even for a value outside
    // the enum.
    const std::string one = KindName(kind);
    return one + (one.back() == 's' ? "es" : "s");
}

HandleFamily FamilyOf(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::LocalMemory:
    case ResourceKind::HeapMemory:
        return HandleFamily::Memory;
    case ResourceKind::KernelObject:
        return HandleFamily::Kernel;
    case ResourceKind::RegistryKey:
        return HandleFamily::Registry;
    case ResourceKind::Timer:
        return HandleFamily::Timer;
    case ResourceKind::WindowHook:
        return HandleFamily::Hook;
    case ResourceKind::WindowClass:
        return HandleFamily::WindowClass;
    default:
        // Image, Palette, GdiObject and DeviceContext land here, and so would a new kind without a
        // case: deletions reported under another family would then miss its entry.
        return HandleFamily::Gdi;
    }
}

bool IsCountedPerRun(ResourceKind kind)
{
    return kind != ResourceKind::HeapMemory && kind != ResourceKind::KernelObject;
}

bool CallsIntoPlugin(ResourceKind kind)
{
    return kind == ResourceKind::Timer || kind == ResourceKind::WindowHook || kind == ResourceKind::WindowClass;
}

ResourceLedger &ResourceLedger::Instance()
{
    static ResourceLedger ledger;
    return ledger;
}

void ResourceLedger::BeginRun(uint32_t run, HGDIOBJ hostImage, HGDIOBJ hostPalette)
{
    const std::lock_guard<std::mutex> hold(lock_);
    run_ = run;
    events_ = 0;
    calls_.clear();
    hostImage_ = reinterpret_cast<uintptr_t>(hostImage);
    hostPalette_ = reinterpret_cast<uintptr_t>(hostPalette);
    hostImageDeleted_ = false;
    hostPaletteDeleted_ = false;
}

void ResourceLedger::FailCall(const std::string &function, uint32_t number)
{
    const std::lock_guard<std::mutex> hold(lock_);
    failFunction_ = function;
    failNumber_ = number;
}

bool ResourceLedger::TakeFailure(const char *function)
{
    const std::lock_guard<std::mutex> hold(lock_);
    // Counted before the comparison, so the first call is number 1: with failNumber_ 2, the second
    // call fails and the third goes through.
    const uint32_t number = ++calls_[function];
    return failNumber_ != 0 && number == failNumber_ && failFunction_ == function;
}

void ResourceLedger::Created(const void *handle, ResourceKind kind, const char *creator, uintptr_t owner)
{
    const std::lock_guard<std::mutex> hold(lock_);
    // A failed creation (null) still counts as an event, though it leaves no entry.
    ++events_;
    if (handle == nullptr)
        return;
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // A value already in the table is overwritten and takes the new kind, creator and run. The
    // creator is kept as a pointer, so it must outlive the entry, as a string literal does.
    live_[{FamilyOf(kind), value}] = {value, kind, creator, run_, owner};
}

void ResourceLedger::Deleted(const void *handle, HandleFamily family)
{
    const std::lock_guard<std::mutex> hold(lock_);
    ++events_;
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // A handle value is reused once its object is gone: what the plug-in
    // made itself is matched first, the host's only when it is not that.
    if (live_.erase({family, value}) != 0 || family != HandleFamily::Gdi || value == 0)
        return;
    // One handle may be both a held result and this run's image or palette, so the three checks
    // are independent and mark all that match.
    const auto held = hostHeld_.find(value);
    if (held != hostHeld_.end())
        held->second = true;
    if (value == hostImage_)
        hostImageDeleted_ = true;
    if (value == hostPalette_)
        hostPaletteDeleted_ = true;
}

void ResourceLedger::Forget(const void *handle)
{
    const std::lock_guard<std::mutex> hold(lock_);
    // Unlike Deleted, this counts no event and marks no host handle.
    live_.erase(GdiKey(handle));
}

void ResourceLedger::HoldForHost(const void *handle)
{
    const std::lock_guard<std::mutex> hold(lock_);
    hostHeld_[reinterpret_cast<uintptr_t>(handle)] = false;
}

bool ResourceLedger::ReleaseFromHost(const void *handle)
{
    const std::lock_guard<std::mutex> hold(lock_);
    const auto held = hostHeld_.find(reinterpret_cast<uintptr_t>(handle));
    // A handle that is not held, or was released before, answers true.
    if (held == hostHeld_.end())
        return true;
    const bool alive = !held->second;
    hostHeld_.erase(held);
    return alive;
}

bool ResourceLedger::hostImageDeleted() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return hostImageDeleted_;
}

bool ResourceLedger::hostPaletteDeleted() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return hostPaletteDeleted_;
}

uint32_t ResourceLedger::eventsThisRun() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return events_;
}

uint32_t ResourceLedger::Calls(const std::string &function) const
{
    const std::lock_guard<std::mutex> hold(lock_);
    const auto found = calls_.find(function);
    return found == calls_.end() ? 0 : found->second;
}

std::vector<LiveResource> ResourceLedger::LiveFromThisRun() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    std::vector<LiveResource> made;
    for (const auto &entry : live_) {
        // Older objects still alive are passed over: in run 3, one made in run 2 is left out.
        if (entry.second.run == run_)
            made.push_back(entry.second);
    }
    return made;
}

std::vector<LiveResource> ResourceLedger::TakeCallingIntoPlugin()
{
    const std::lock_guard<std::mutex> hold(lock_);
    std::vector<LiveResource> taken;
    for (auto entry = live_.begin(); entry != live_.end();) {
        if (CallsIntoPlugin(entry->second.kind)) {
            taken.push_back(entry->second);
            // erase returns the next entry; the erased iterator could not be advanced.
            entry = live_.erase(entry);
        } else {
            ++entry;
        }
    }
    return taken;
}

std::map<ResourceKind, uint32_t> ResourceLedger::LiveCounts() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    std::map<ResourceKind, uint32_t> counts;
    // A kind with nothing alive has no entry, rather than a zero.
    for (const auto &entry : live_)
        ++counts[entry.second.kind];
    return counts;
}

std::map<std::pair<ResourceKind, std::string>, uint32_t> ResourceLedger::LiveCountsByMaker() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    std::map<std::pair<ResourceKind, std::string>, uint32_t> counts;
    // The creator becomes a std::string here, so equal names count together whatever their
    // pointers.
    for (const auto &entry : live_)
        ++counts[{entry.second.kind, entry.second.creator}];
    return counts;
}

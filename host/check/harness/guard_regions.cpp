#include "check/harness/guard_regions.h"

namespace {

// A fixed table: the exception filter reads it while the process may be in
// any state, so it must not depend on the heap.
constexpr size_t kMaxGuards = 64;
GuardRegion g_guards[kMaxGuards];
size_t g_guardCount = 0;

} // namespace

GuardRegistration::GuardRegistration(const void *begin, size_t bytes, const char *object, GuardPlace place,
                                     const void *objectEdge)
    : begin_(reinterpret_cast<uintptr_t>(begin))
{
    if (g_guardCount == kMaxGuards)
        return;
    g_guards[g_guardCount++] = {begin_, begin_ + bytes, object, place, reinterpret_cast<uintptr_t>(objectEdge)};
}

GuardRegistration::~GuardRegistration()
{
    for (size_t i = 0; i < g_guardCount; ++i) {
        if (g_guards[i].begin == begin_) {
            g_guards[i] = g_guards[--g_guardCount];
            return;
        }
    }
}

const GuardRegion *FindGuard(uintptr_t address)
{
    for (size_t i = 0; i < g_guardCount; ++i) {
        if (address >= g_guards[i].begin && address < g_guards[i].end)
            return &g_guards[i];
    }
    return nullptr;
}

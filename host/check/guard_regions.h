// The no-access pages that the checker places around what it hands a
// plug-in. When the plug-in faults, the faulting data address is looked up
// here: a hit means it read or wrote outside the memory it was given, and
// the region says which object and on which side.
#pragma once

#include <cstddef>
#include <cstdint>

struct GuardRegion {
    uintptr_t begin;
    uintptr_t end;       // one past the last guarded byte
    const char *object;  // "the pixel memory", "the point array", ...
    bool afterObject;    // true: the guard follows the object; false: it precedes it
    uintptr_t objectEdge; // the object's last byte + 1 (after) or its first byte (before)
};

// Keeps one guard registered while it lives.
class GuardRegistration {
public:
    GuardRegistration(const void *begin, size_t bytes, const char *object, bool afterObject, const void *objectEdge);
    ~GuardRegistration();
    GuardRegistration(const GuardRegistration &) = delete;
    GuardRegistration &operator=(const GuardRegistration &) = delete;

private:
    uintptr_t begin_;
};

// The guard that holds `address`, or null. Safe to call from an exception
// filter: it allocates nothing.
const GuardRegion *FindGuard(uintptr_t address);

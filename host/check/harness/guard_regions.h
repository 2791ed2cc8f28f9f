// The no-access pages that the checker places around what it hands a
// plug-in, and the read-only pages of what the host hands over only to be
// read. When the plug-in faults, the faulting data address is looked up
// here: a hit means it reached outside the memory it was given, or wrote
// where it may only read, and the region says which object and where.
#pragma once

#include <cstddef>
#include <cstdint>

// StaleObject: what the host handed over for a call that has returned.
enum class GuardPlace { AfterObject, BeforeObject, ReadOnlyObject, StaleObject };

struct GuardRegion {
    uintptr_t begin;
    uintptr_t end;        // one past the last guarded byte
    const char *object;   // "the pixel memory", "the point array", ...
    GuardPlace place;
    uintptr_t objectEdge; // the object's last byte + 1 (after), else its first byte
};

// Keeps one guard registered while it lives.
class GuardRegistration {
public:
    GuardRegistration(const void *begin, size_t bytes, const char *object, GuardPlace place, const void *objectEdge);
    ~GuardRegistration();
    GuardRegistration(const GuardRegistration &) = delete;
    GuardRegistration &operator=(const GuardRegistration &) = delete;

private:
    uintptr_t begin_;
};

// The guard that holds `address`, or null. Safe to call from an exception
// filter: it allocates nothing.
const GuardRegion *FindGuard(uintptr_t address);

// Memory whose usable bytes end exactly where a no-access page begins: the
// first byte past the end faults. Used for the point array, the list
// object's items and the context itself, so that a plug-in reading one
// record past a count it was given is caught in the act.
#pragma once

#include "check/harness/guard_regions.h"

#include <windows.h>

#include <memory>

class GuardedBlock {
public:
    // `object` names the block in findings; it must be a literal.
    GuardedBlock(size_t bytes, const char *object);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock &) = delete;
    GuardedBlock &operator=(const GuardedBlock &) = delete;

    // Never null, even for 0 bytes: it then points at the guard itself.
    BYTE *data() const { return data_; }
    size_t size() const { return bytes_; }
    bool ok() const { return data_ != nullptr; }

    // From now on a write to the block faults: what the host hands over
    // only to be read.
    void MakeReadOnly();
    // From now on any access to the block faults: what the host handed over
    // for a call that has returned, and no longer holds.
    void MakeStale(const char *object);

  private:
    size_t bytes_;
    const char *object_;
    BYTE *base_ = nullptr;
    BYTE *data_ = nullptr;
    std::unique_ptr<GuardRegistration> guard_;
    std::unique_ptr<GuardRegistration> readOnly_;
    std::unique_ptr<GuardRegistration> before_;
    std::unique_ptr<GuardRegistration> stale_;
};

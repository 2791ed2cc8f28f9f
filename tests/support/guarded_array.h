// A copy of some records placed so that the last one ends exactly where an
// inaccessible page begins: reading one record past the end faults at once,
// so a service that reads beyond the count it was given crashes the test
// instead of quietly using whatever follows.
#pragma once

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <vector>

template <typename Record>
class GuardedArray {
public:
    explicit GuardedArray(const std::vector<Record> &records) : size_(records.size())
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        const size_t page = system.dwPageSize;
        const size_t bytes = size_ * sizeof(Record);
        const size_t dataPages = bytes / page + 1;
        base_ = static_cast<BYTE *>(
            VirtualAlloc(nullptr, (dataPages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_ == nullptr || !VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &old))
            throw std::runtime_error("cannot set up guarded memory");
        data_ = reinterpret_cast<Record *>(base_ + dataPages * page - bytes);
        if (bytes != 0)
            std::memcpy(static_cast<void *>(data_), records.data(), bytes);
    }
    ~GuardedArray() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedArray(const GuardedArray &) = delete;
    GuardedArray &operator=(const GuardedArray &) = delete;

    // Never null, even for no records: it then points at the guard itself.
    Record *data() const { return data_; }
    size_t size() const { return size_; }

private:
    size_t size_;
    BYTE *base_ = nullptr;
    Record *data_ = nullptr;
};

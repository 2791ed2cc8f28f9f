/*
 * Serves allocations from a private heap and keeps a record of each live block beside it. A block
 * gets 16 guard bytes behind its usable size; Reallocate, Free and Take compare them and queue
 * what they find until Take hands it over. Freed addresses move from blocks_ to a bounded memory
 * of recent frees, which is how a second free is told from a block of the runtime's. The free
 * functions at the end route each pointer either here or to the runtime.
 */
#include "check/harness/plugin_heap.h"

#include "check/harness/resource_ledger.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace {

constexpr size_t kGuardBytes = 16;
constexpr BYTE kGuardByte = 0xFD;
// Enough freed addresses to catch a second free some time after the first;
// an address the heap hands out again is live again.
constexpr size_t kFreedRemembered = 4096;

// `bytes` is the size asked for, without the guard; `maker` is kept as a bare pointer, so the text
// must outlive the record.
struct Block {
    size_t bytes;
    const char *maker;
};

// lock_ covers the records and the findings; the private helpers take no lock themselves and
// expect the caller to hold it.
class PluginHeap {
public:
    static PluginHeap &Instance()
    {
        static PluginHeap heap;
        return heap;
    }

    void *Allocate(size_t bytes, bool zeroed, const char *maker)
    {
        // The sum with the guard must not wrap, or a huge request would get a tiny block.
        if (heap_ == nullptr || bytes > SIZE_MAX - kGuardBytes)
            return nullptr;
        BYTE *block = static_cast<BYTE *>(HeapAlloc(heap_, zeroed ? HEAP_ZERO_MEMORY : 0, bytes + kGuardBytes));
        if (block == nullptr)
            return nullptr;
        // For 100 bytes, 116 are requested and offsets 100 to 115 become the guard, even in a
        // zeroed block.
        std::memset(block + bytes, kGuardByte, kGuardBytes);
        const std::lock_guard<std::mutex> hold(lock_);
        blocks_[block] = {bytes, maker};
        Unfree(block);
        return block;
    }

    bool Owns(void *block)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return blocks_.count(block) != 0;
    }

    void *Reallocate(void *block, size_t bytes)
    {
        if (bytes > SIZE_MAX - kGuardBytes)
            return nullptr;
        const std::lock_guard<std::mutex> hold(lock_);
        const auto found = blocks_.find(block);
        if (found == blocks_.end())
            return nullptr;
        // Compared before the heap moves or resizes the block, as the old guard is no longer at
        // the end afterwards.
        CompareGuard(found->first, found->second, "when it reallocated it");
        BYTE *moved = static_cast<BYTE *>(HeapReAlloc(heap_, 0, block, bytes + kGuardBytes));
        // A failed HeapReAlloc leaves the old block valid, so its record stays as it was.
        if (moved == nullptr)
            return nullptr;
        std::memset(moved + bytes, kGuardByte, kGuardBytes);
        // The record is copied before the erase that invalidates `found`; the first maker is kept,
        // so a later finding names the original call.
        const Block record = {bytes, found->second.maker};
        blocks_.erase(found);
        if (moved != block)
            Remember(block);
        blocks_[moved] = record;
        Unfree(moved);
        return moved;
    }

    // False for a block that is neither this heap's nor freed by it: the
    // runtime's own, freed by the runtime.
    bool Free(void *block)
    {
        // The lock is held across HeapFree and Remember. Another thread given the same address by
        // HeapAlloc must then wait to record it, and its Unfree comes after the Remember, not
        // before.
        const std::lock_guard<std::mutex> hold(lock_);
        const auto found = blocks_.find(block);
        if (found == blocks_.end()) {
            if (freedSet_.count(block) == 0)
                return false;
            Found(false, "freed a heap block (at 0x%08lx) that it had freed already; the checker did not pass "
                         "the second free on; expected each block freed once",
                  block);
            // True although nothing was freed: false would send the address on to the runtime's
            // free.
            return true;
        }
        CompareGuard(found->first, found->second, "when it freed it");
        blocks_.erase(found);
        HeapFree(heap_, 0, block);
        Remember(block);
        return true;
    }

    std::vector<HeapMisuse> Take()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        for (const auto &block : blocks_)
            CompareGuard(block.first, block.second, "after the call");
        std::vector<HeapMisuse> found;
        found.swap(found_);
        return found;
    }

private:
    PluginHeap() : heap_(HeapCreate(0, 0, 0)) {}

    // The guard of a block that was written past is put back, so that one
    // overrun is told once.
    void CompareGuard(void *start, const Block &block, const char *when)
    {
        // Only the first changed byte is reported, counted from 1: in a 10-byte block, a write at
        // offset 12 alone is byte 3 past the end.
        BYTE *guard = static_cast<BYTE *>(start) + block.bytes;
        for (size_t i = 0; i < kGuardBytes; ++i) {
            if (guard[i] == kGuardByte)
                continue;
            char text[256];
            std::snprintf(text, sizeof(text),
                          "wrote byte %lu past the end of a %lu-byte heap block it made with %s (found %s); "
                          "expected no access outside it",
                          static_cast<unsigned long>(i + 1), static_cast<unsigned long>(block.bytes), block.maker,
                          when);
            found_.push_back({true, text});
            std::memset(guard, kGuardByte, kGuardBytes);
            return;
        }
    }

    void Found(bool overrun, const char *format, void *block)
    {
        char text[256];
        std::snprintf(text, sizeof(text), format, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
        found_.push_back({overrun, text});
    }

    void Remember(void *block)
    {
        // An address already remembered keeps its place in the queue, so the set and the queue
        // hold the same addresses. The 4097th distinct one pushes out the oldest.
        if (freedSet_.insert(block).second)
            freedOrder_.push_back(block);
        if (freedOrder_.size() > kFreedRemembered) {
            freedSet_.erase(freedOrder_.front());
            freedOrder_.pop_front();
        }
    }

    void Unfree(void *block)
    {
        // Both containers drop the address; one left in the queue would later evict a newer free
        // of it from the set too early.
        if (freedSet_.erase(block) != 0)
            freedOrder_.erase(std::find(freedOrder_.begin(), freedOrder_.end(), block));
    }

    HANDLE heap_;
    std::mutex lock_;
    std::map<void *, Block> blocks_;
    std::set<void *> freedSet_;
    std::deque<void *> freedOrder_;
    std::vector<HeapMisuse> found_;
};

} // namespace

void *PluginHeapAllocate(size_t bytes, bool zeroed, const char *maker)
{
    return PluginHeap::Instance().Allocate(bytes, zeroed, maker);
}

void *PluginHeapReallocate(void *block, size_t bytes, void *(__cdecl *runtimeRealloc)(void *, size_t))
{
    PluginHeap &heap = PluginHeap::Instance();
    if (block == nullptr)
        return heap.Allocate(bytes, false, "realloc");
    // Blocks the runtime made itself must be resized by the runtime, as HeapReAlloc accepts only
    // blocks of its own heap.
    if (!heap.Owns(block))
        return runtimeRealloc(block, bytes);
    return heap.Reallocate(block, bytes);
}

void PluginHeapFree(void *block, void(__cdecl *runtimeFree)(void *))
{
    if (block != nullptr && !PluginHeap::Instance().Free(block))
        runtimeFree(block);
}

std::vector<HeapMisuse> TakeHeapMisuse()
{
    return PluginHeap::Instance().Take();
}

// The heap the plug-in's runtime calls are served from: a heap of its own,
// apart from the one the checker's own blocks are in, so that a plug-in
// running past one of its blocks cannot reach the checker's records. Every
// block ends in guard bytes, compared when it is freed and after every call,
// and a free of a block that is no longer live (freed twice) is caught
// before it reaches the heap.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

struct HeapMisuse {
    bool overrun; // a write past a block; else a free of a block not live
    std::string message;
};

// The heap's functions, as the runtime's malloc family: blocks that are not
// the plug-in heap's (one the runtime made itself, as strdup does) go to
// `runtimeFree` and `runtimeRealloc`.
void *PluginHeapAllocate(size_t bytes, bool zeroed, const char *maker);
void *PluginHeapReallocate(void *block, size_t bytes, void *(__cdecl *runtimeRealloc)(void *, size_t));
void PluginHeapFree(void *block, void(__cdecl *runtimeFree)(void *));

// Compares the guard bytes of every live block, and hands over what was
// found since the last time.
std::vector<HeapMisuse> TakeHeapMisuse();

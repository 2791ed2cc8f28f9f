// Filling the spans of a strip of rows with one byte value at the speed of
// one memset of the same bytes:
//
//   const FillStores stores = FillStoresFor(image.PixelBytes());
//   ... find a strip's spans, reporting and querying each row ...
//   FillSpans(spans, count, value, stores);
//
// A picture that fits the last-level cache is filled through it, where a
// host will read it next. A larger one is gone from the cache by the time
// its last rows are painted, and a store through the cache to a line that
// is not there first reads the line in, only to overwrite it: twice the
// memory traffic of the fill itself. Its whole 64-byte lines are written
// past the cache instead.
#pragma once

#include <windows.h>

#include <cstddef>

// Pictures of more bytes than this are filled past the cache: 16 MB, more
// than the last-level cache of most processors that run this plug-in (a
// picture of 4096 x 4096 at 8 bits, or 2400 x 2400 at 24).
constexpr size_t kFillPastCacheBytes = size_t(16) << 20;

enum class FillStores { ThroughCache, PastCache };

FillStores FillStoresFor(size_t pictureBytes);

// `count` bytes from `first` on, one span of a row.
struct ByteSpan {
    BYTE *first;
    size_t count;
};

// Sets every byte of the spans to `value`, no other byte. Past the cache,
// the partial lines at a span's ends still go through it, and every store
// is in memory when this returns.
void FillSpans(const ByteSpan *spans, size_t count, BYTE value, FillStores stores);

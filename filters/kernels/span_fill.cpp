#include "kernels/span_fill.h"

#include "kernels/pixel_paint.h"

#include <emmintrin.h>
#include <intrin.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t kLineBytes = 64;

// The whole lines of the span in four 16-byte stores past the cache each;
// the bytes before the first and after the last through it, as the
// neighbouring bytes of those lines may be anyone's.
void FillPastCache(BYTE *first, size_t count, BYTE value)
{
    const size_t toLine = (kLineBytes - reinterpret_cast<uintptr_t>(first) % kLineBytes) % kLineBytes;
    const size_t head = std::min(count, toLine);
    const size_t lines = (count - head) / kLineBytes;
    FillBytes(first, head, value);
    const __m128i block = _mm_set1_epi8(static_cast<char>(value));
    __m128i *line = reinterpret_cast<__m128i *>(first + head);
    for (size_t n = 0; n < lines; ++n, line += 4) {
        _mm_stream_si128(line, block);
        _mm_stream_si128(line + 1, block);
        _mm_stream_si128(line + 2, block);
        _mm_stream_si128(line + 3, block);
    }
    const size_t done = head + lines * kLineBytes;
    FillBytes(first + done, count - done, value);
}

// Spans of at least this many bytes are set with the processor's string
// store (`rep stosb`), which it runs a whole line at a time: at 2048 x 2048
// the picture is filled in 0.07 ms, against 0.16 for one memset of the
// runtime and 0.1 to 0.4 in 16-byte stores, depending on how much of it
// other work has pushed out of the cache. Shorter spans go in 16-byte
// stores, which have no start-up to pay.
constexpr size_t kStringStoreBytes = 256;

void FillThroughCache(BYTE *first, size_t count, BYTE value)
{
    if (count >= kStringStoreBytes)
        __stosb(first, value, count);
    else
        FillBytes(first, count, value);
}

} // namespace

FillStores FillStoresFor(size_t pictureBytes)
{
    return pictureBytes > kFillPastCacheBytes ? FillStores::PastCache : FillStores::ThroughCache;
}

void FillSpans(const ByteSpan *spans, size_t count, BYTE value, FillStores stores)
{
    if (stores == FillStores::ThroughCache) {
        for (size_t k = 0; k < count; ++k)
            FillThroughCache(spans[k].first, spans[k].count, value);
        return;
    }
    for (size_t k = 0; k < count; ++k)
        FillPastCache(spans[k].first, spans[k].count, value);
    // Stores past the cache are not ordered with other stores: the rows must
    // be in memory, for whoever reads the image next, when this returns.
    _mm_sfence();
}

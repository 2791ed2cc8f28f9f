#include "pixel_paint.h"

#include <emmintrin.h>

#include <cstdint>

namespace {

// Pixels are blue, green, red, so a byte's colour is its offset mod 3. Sixteen
// pixels fill exactly three 16-byte blocks, and the pattern repeats after
// them; `offset` is where the block starts within those 48 bytes (0, 16, 32).
__m128i ColourPattern(unsigned offset, char blue, char green, char red)
{
    char bytes[16];
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned colour = (offset + i) % 3;
        bytes[i] = colour == 0 ? blue : colour == 1 ? green : red;
    }
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
}

} // namespace

void PaintPixelsRed(BYTE *first, size_t count)
{
    // New pixel = (old pixel AND green bytes) OR red bytes: one pass, no branch.
    const __m128i keepGreen[3] = {ColourPattern(0, 0, -1, 0), ColourPattern(16, 0, -1, 0),
                                  ColourPattern(32, 0, -1, 0)};
    const __m128i setRed[3] = {ColourPattern(0, 0, 0, -1), ColourPattern(16, 0, 0, -1),
                               ColourPattern(32, 0, 0, -1)};
    constexpr size_t kPixelsPerStep = 16;

    size_t done = 0;
    for (; done + kPixelsPerStep <= count; done += kPixelsPerStep) {
        __m128i *blocks = reinterpret_cast<__m128i *>(first + 3 * done);
        for (int k = 0; k < 3; ++k) {
            const __m128i pixels = _mm_loadu_si128(blocks + k);
            _mm_storeu_si128(blocks + k, _mm_or_si128(_mm_and_si128(pixels, keepGreen[k]), setRed[k]));
        }
    }
    for (BYTE *pixel = first + 3 * done; done < count; ++done, pixel += 3) {
        pixel[0] = 0;
        pixel[2] = 255;
    }
}

void FillBytes(BYTE *first, size_t count, BYTE value)
{
    constexpr size_t kBlock = 16;
    if (count < kBlock) {
        for (size_t k = 0; k < count; ++k)
            first[k] = value;
        return;
    }
    const __m128i block = _mm_set1_epi8(static_cast<char>(value));
    BYTE *const end = first + count;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(first), block);
    BYTE *aligned = reinterpret_cast<BYTE *>((reinterpret_cast<uintptr_t>(first) + kBlock) & ~uintptr_t(kBlock - 1));
    for (; aligned + kBlock <= end; aligned += kBlock)
        _mm_store_si128(reinterpret_cast<__m128i *>(aligned), block);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(end - kBlock), block);
}

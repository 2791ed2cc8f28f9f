#include "kernels/three_byte_turn_ssse3.h"

#include <tmmintrin.h>

namespace {

inline __m128i LoadSpread(const uint8_t *from, __m128i spread)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)), spread);
}

inline void StorePacked(uint8_t *to, __m128i lanes, __m128i pack)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_shuffle_epi8(lanes, pack));
}

} // namespace

size_t TurnFourRowsOfThreeBytesSsse3(const uint8_t *highest, size_t stride, size_t columns, size_t readable,
                                      uint8_t *tile, size_t tileStride)
{
    // Four three-byte pixels, twelve bytes, spread to one a 32-bit lane, and
    // packed back; a lane's fourth byte and the last four bytes become zeros.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    size_t done = 0;
    // A block reads 16 bytes of each row: 3 done + 16 <= 3 readable.
    for (; done + 4 <= columns && 3 * done + 16 <= 3 * readable; done += 4) {
        const uint8_t *from = highest + 3 * done;
        // Lane k of row n is its pixel k; the 4 x 4 transpose of the lanes
        // gives each pixel's four rows side by side.
        const __m128i r0 = LoadSpread(from, spread);
        const __m128i r1 = LoadSpread(from - stride, spread);
        const __m128i a0 = _mm_unpacklo_epi32(r0, r1), a1 = _mm_unpackhi_epi32(r0, r1);
        const __m128i r2 = LoadSpread(from - 2 * stride, spread);
        const __m128i r3 = LoadSpread(from - 3 * stride, spread);
        const __m128i a2 = _mm_unpacklo_epi32(r2, r3), a3 = _mm_unpackhi_epi32(r2, r3);
        uint8_t *to = tile + done * tileStride;
        StorePacked(to, _mm_unpacklo_epi64(a0, a2), pack);
        StorePacked(to + tileStride, _mm_unpackhi_epi64(a0, a2), pack);
        StorePacked(to + 2 * tileStride, _mm_unpacklo_epi64(a1, a3), pack);
        StorePacked(to + 3 * tileStride, _mm_unpackhi_epi64(a1, a3), pack);
    }
    return done;
}

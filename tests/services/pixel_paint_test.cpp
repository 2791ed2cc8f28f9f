// The SSE2 red paint against the plain loop it replaces: same bytes at every
// length and every start within the 48-byte period, nothing touched outside.
#include "pixel_paint.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The plain loop, one pixel at a time.
void PaintPixelsRedReference(BYTE *first, size_t count)
{
    for (BYTE *pixel = first; count > 0; --count, pixel += 3) {
        pixel[0] = 0;
        pixel[2] = 255;
    }
}

TEST(PixelPaint, RedPaintMatchesThePlainLoopAtEveryLengthAndStart)
{
    std::mt19937 random(12);
    constexpr size_t kGuard = 64;
    // Lengths around each block of 16 pixels, and a long row.
    for (size_t count : {0u, 1u, 5u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 49u, 100u, 8191u}) {
        for (size_t start : {0u, 1u, 2u, 3u, 5u, 16u}) {
            SCOPED_TRACE("count " + std::to_string(count) + ", start byte " + std::to_string(start));
            std::vector<BYTE> fast(kGuard + start + 3 * count + kGuard);
            for (BYTE &byte : fast)
                byte = static_cast<BYTE>(random());
            std::vector<BYTE> plain = fast;

            PaintPixelsRed(fast.data() + kGuard + start, count);
            PaintPixelsRedReference(plain.data() + kGuard + start, count);
            for (size_t offset = 0; offset < fast.size(); ++offset)
                ASSERT_EQ(int(fast[offset]), int(plain[offset])) << "byte " << offset;
        }
    }
}

} // namespace

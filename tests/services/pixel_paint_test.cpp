// The SSE2 red paints (forward and from the end) and fill against the plain
// loops they replace: same bytes at every length and every start within a
// block and the 48-byte period of 24-bit pixels, nothing touched outside.
#include "kernels/pixel_paint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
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

using PaintKernel = void (*)(BYTE *first, size_t count);

// Lengths around each block of 16 pixels, and a long row, from every start
// within a 16-byte block and beyond: the storage is aligned to 16 bytes
// first, so that `start` is the alignment the kernel sees.
void ExpectRedPaintMatchesThePlainLoop(PaintKernel paint, unsigned seed)
{
    std::mt19937 random(seed);
    constexpr size_t kGuard = 64;
    for (size_t count : {0u, 1u, 5u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 49u, 100u, 8191u}) {
        for (size_t start : {0u, 1u, 2u, 3u, 5u, 7u, 12u, 15u, 16u}) {
            SCOPED_TRACE("count " + std::to_string(count) + ", start byte " + std::to_string(start));
            std::vector<BYTE> fast(16 + kGuard + start + 3 * count + kGuard);
            for (BYTE &byte : fast)
                byte = static_cast<BYTE>(random());
            const size_t base = (16 - reinterpret_cast<uintptr_t>(fast.data()) % 16) % 16;
            std::vector<BYTE> plain = fast;

            paint(fast.data() + base + kGuard + start, count);
            PaintPixelsRedReference(plain.data() + base + kGuard + start, count);
            for (size_t offset = 0; offset < fast.size(); ++offset)
                ASSERT_EQ(int(fast[offset]), int(plain[offset])) << "byte " << offset;
        }
    }
}

TEST(PixelPaint, RedPaintMatchesThePlainLoopAtEveryLengthAndStart)
{
    ExpectRedPaintMatchesThePlainLoop(PaintPixelsRed, 12);
}

TEST(PixelPaint, RedPaintFromTheEndMatchesThePlainLoopAtEveryLengthAndStart)
{
    ExpectRedPaintMatchesThePlainLoop(PaintPixelsRedFromEnd, 14);
}

TEST(PixelPaint, FillMatchesThePlainLoopAtEveryLengthAndAlignment)
{
    std::mt19937 random(13);
    constexpr size_t kGuard = 64;
    for (size_t count : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 63u, 64u, 65u, 100u, 2048u, 8100u}) {
        for (size_t start : {0u, 1u, 3u, 4u, 8u, 15u}) {
            SCOPED_TRACE("count " + std::to_string(count) + ", start byte " + std::to_string(start));
            // The guard begins on a 16-byte boundary, so `start` is the alignment.
            std::vector<BYTE> storage(16 + kGuard + start + count + kGuard);
            for (BYTE &byte : storage)
                byte = static_cast<BYTE>(random());
            const size_t base = (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
            std::vector<BYTE> plain = storage;

            FillBytes(storage.data() + base + kGuard + start, count, 0x3C);
            for (size_t k = 0; k < count; ++k)
                plain[base + kGuard + start + k] = 0x3C;
            for (size_t offset = 0; offset < storage.size(); ++offset)
                ASSERT_EQ(int(storage[offset]), int(plain[offset])) << "byte " << offset;
        }
    }
}

} // namespace

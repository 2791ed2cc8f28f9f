/*
 * Reads and writes single pixels of a packed row at depths from 1 to 32 bits, and fills pictures
 * with position-dependent codes through the same writer.
 */
#include "tests/support/pixel_access.h"

#include "tests/support/test_section.h"

#include <cstring>

uint32_t ReadPixel(const BYTE *row, int x, int bitsPerPixel)
{
    if (bitsPerPixel < 8) {
        const int bit = x * bitsPerPixel;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 starts at bit 4 and needs
        // a shift of 0.
        return (row[bit / 8] >> (8 - bitsPerPixel - bit % 8)) & ((1u << bitsPerPixel) - 1);
    }
    uint32_t value = 0;
    std::memcpy(&value, row + x * bitsPerPixel / 8, bitsPerPixel / 8);
    return value;
}

void WritePixel(BYTE *row, int x, int bitsPerPixel, uint32_t value)
{
    if (bitsPerPixel < 8) {
        const int bit = x * bitsPerPixel;
        const int shift = 8 - bitsPerPixel - bit % 8;
        const uint32_t mask = ((1u << bitsPerPixel) - 1) << shift;
        // Only the bits under the mask change, so neighbours sharing the byte keep their values.
        row[bit / 8] = BYTE((row[bit / 8] & ~mask) | ((value << shift) & mask));
        return;
    }
    std::memcpy(row + x * bitsPerPixel / 8, &value, bitsPerPixel / 8);
}

uint32_t PixelCode(uint32_t n, int bitsPerPixel)
{
    const uint32_t wide = (n & 0xFF) | ((n + 10) & 0xFF) << 8 | ((n + 20) & 0xFF) << 16 | ((n + 30) & 0xFF) << 24;
    // Shifting a 32-bit value by 32 is undefined, so that depth skips the mask. At 24 bits, n = 1
    // gives 0x150B01.
    return bitsPerPixel == 32 ? wide : wide & ((1u << bitsPerPixel) - 1);
}

void FillCoded(TestSection &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            WritePixel(image.pictureRow(y), x, image.bitsPerPixel(),
                       PixelCode(1 + y * image.width() + x, image.bitsPerPixel()));
}

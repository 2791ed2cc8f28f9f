/*
 * Turns one row of a section into 8-bit colour samples. ToBgrRow does the general conversion,
 * through the colour table up to 8 bits per pixel and through channel masks above that. ToRgbRow
 * builds on it except at 24 bits, where it reorders the bytes directly. ToRgbaRow stands apart and
 * expects a 32-bit section.
 */
#include "image_io/bgr_rows.h"

#include "image_io/packed_values.h"

#include <utility>

namespace {

// One channel of a bit-field pixel at 8 bits: a narrower value has its
// bits repeated downwards, as the system widens them (5 bits 10011 become
// 10011100), so that full intensity stays 255.
BYTE Channel(DWORD pixel, DWORD mask)
{
    // A zero mask has no set bit, so the shift loop below would never find one to stop at.
    if (mask == 0)
        return 0;
    unsigned shift = 0;
    unsigned width = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    while (((mask >> (shift + width)) & 1) != 0 && shift + width < 32)
        ++width;
    const DWORD value = (pixel & mask) >> shift;
    if (width >= 8)
        return static_cast<BYTE>(value >> (width - 8));
    DWORD wide = value << (8 - width);
    // The 5 bits 10011 start as 10011000, and OR-ing in a copy moved down 5 gives 10011100; a
    // 1-bit channel takes seven rounds to reach 0 or 255.
    for (unsigned filled = width; filled < 8; filled += width)
        wide |= wide >> width;
    return static_cast<BYTE>(wide);
}

} // namespace

void ToBgrRow(const SectionView &view, int y, BYTE *out)
{
    const BYTE *row = view.pictureRow(y);
    static const DWORD k555[3] = {0x7C00, 0x03E0, 0x001F};
    static const DWORD k888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    // Masks run red, green, blue, so the blue-first output takes them in reverse.
    const DWORD *masks = view.bitFields ? view.masks : view.bitsPerPixel == 16 ? k555 : k888;
    for (int x = 0; x < view.width; ++x, out += 3) {
        if (view.bitsPerPixel <= 8) {
            const unsigned index = PackedValue(row, view.bitsPerPixel, x);
            // An index past the end of a short colour table gives black.
            const RGBQUAD colour = index < view.colors.size() ? view.colors[index] : RGBQUAD{};
            out[0] = colour.rgbBlue, out[1] = colour.rgbGreen, out[2] = colour.rgbRed;
            continue;
        }
        DWORD pixel = 0;
        for (int b = 0; b < view.bitsPerPixel / 8; ++b)
            pixel |= DWORD(row[x * view.bitsPerPixel / 8 + b]) << (8 * b);
        out[0] = Channel(pixel, masks[2]), out[1] = Channel(pixel, masks[1]), out[2] = Channel(pixel, masks[0]);
    }
}

void ToRgbRow(const SectionView &view, int y, BYTE *out)
{
    if (view.bitsPerPixel == 24) {
        const BYTE *bgr = view.pictureRow(y);
        for (int x = 0; x < view.width; ++x, bgr += 3)
            out[3 * x] = bgr[2], out[3 * x + 1] = bgr[1], out[3 * x + 2] = bgr[0];
        return;
    }
    ToBgrRow(view, y, out);
    for (int x = 0; x < view.width; ++x)
        std::swap(out[3 * x], out[3 * x + 2]);
}

void ToRgbaRow(const SectionView &view, int y, BYTE *out)
{
    const BYTE *bgra = view.pictureRow(y);
    for (int x = 0; x < 4 * view.width; x += 4)
        out[x] = bgra[x + 2], out[x + 1] = bgra[x + 1], out[x + 2] = bgra[x], out[x + 3] = bgra[x + 3];
}

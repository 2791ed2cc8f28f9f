/*
 * Builds palettes and colour lists for tests, converting from RGBQUAD's blue-first order to
 * PALETTEENTRY's red-first order.
 */
#include "test_palette.h"

PaletteObject MakeTestPalette(const std::vector<RGBQUAD> &colors)
{
    // LOGPALETTE already contains one entry, so the buffer has one to spare.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
    auto *logical = reinterpret_cast<LOGPALETTE *>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(colors.size());
    for (size_t i = 0; i < colors.size(); ++i)
        logical->palPalEntry[i] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    return PaletteObject(CreatePalette(logical));
}

std::vector<RGBQUAD> DistinctColors(int count)
{
    std::vector<RGBQUAD> colors(count);
    // Entry 1 is blue 254, green 4, red 9.
    for (int k = 0; k < count; ++k)
        colors[k] = {BYTE(255 - k), BYTE(3 * k + 1), BYTE(7 * k + 2), 0};
    return colors;
}

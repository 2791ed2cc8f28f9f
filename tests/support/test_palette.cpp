/*
 * Converts between colour tables and GDI palettes, and generates tables whose entries follow from
 * their index. RGBQUAD runs blue, green, red while PALETTEENTRY runs red, green, blue, so colours
 * are copied by field.
 */
#include "tests/support/test_palette.h"

PaletteObject MakeTestPalette(const std::vector<RGBQUAD> &colors, BYTE flags)
{
    // LOGPALETTE already includes one entry, so there is room for one more than needed.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
    auto *record = reinterpret_cast<LOGPALETTE *>(storage.data());
    record->palVersion = 0x300;
    record->palNumEntries = static_cast<WORD>(colors.size());
    PALETTEENTRY *entries = record->palPalEntry;
    for (size_t k = 0; k < colors.size(); ++k)
        entries[k] = {colors[k].rgbRed, colors[k].rgbGreen, colors[k].rgbBlue, flags};
    return PaletteObject(CreatePalette(record));
}

std::vector<PALETTEENTRY> PaletteEntriesOf(HPALETTE palette)
{
    // With no buffer the call returns the number of entries.
    std::vector<PALETTEENTRY> entries(GetPaletteEntries(palette, 0, 0, nullptr));
    if (!entries.empty())
        entries.resize(GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data()));
    return entries;
}

std::vector<RGBQUAD> BlueRamp(int count)
{
    std::vector<RGBQUAD> table(count);
    for (int k = 0; k < count; ++k)
        table[k] = {static_cast<BYTE>(k), 0, 0, 0};
    return table;
}

std::vector<RGBQUAD> DistinctColors(int count)
{
    std::vector<RGBQUAD> table(count);
    // Blue alone keeps up to 256 entries distinct; green wraps at 256. Entry 0 is blue 255, green
    // 3, red 90.
    for (int k = 0; k < count; ++k)
        table[k] = {static_cast<BYTE>(255 - k), static_cast<BYTE>(7 * k + 3), static_cast<BYTE>(k ^ 0x5A), 0};
    return table;
}

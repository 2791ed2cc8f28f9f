/*
 * Converts colours between palette entries, which start with red, and table entries, which start
 * with blue, so each direction swaps the order by field name. No state is kept between calls.
 */
#include "kernels/color_table.h"

#include <algorithm>

namespace {

constexpr int32_t kMaxPaletteEntries = 65535; // the range of palNumEntries

} // namespace

uint32_t ColorTableFromPalette(HPALETTE palette, RGBQUAD *table, uint32_t room)
{
    PALETTEENTRY entries[kMaxTableColors] = {};
    const UINT read = GetPaletteEntries(palette, 0, kMaxTableColors, entries);
    // A room of 16 caps the copy at 16 even for a 256-colour palette; a failed read gives 0 and
    // the loop writes nothing.
    const uint32_t copied = std::min<uint32_t>({read, room, kMaxTableColors});
    for (uint32_t k = 0; k < copied; ++k)
        table[k] = {entries[k].peBlue, entries[k].peGreen, entries[k].peRed, 0};
    return copied;
}

HPALETTE CreatePaletteFromColorTable(int32_t count, const RGBQUAD *table)
{
    // palNumEntries is a WORD, in which 65,536 would be stored as 0.
    if (count < 1 || count > kMaxPaletteEntries)
        return nullptr;
    // The record holds one entry itself; the other count - 1 follow it.
    const SIZE_T recordBytes = sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY);
    HANDLE heap = GetProcessHeap();
    auto *record = static_cast<LOGPALETTE *>(HeapAlloc(heap, 0, recordBytes));
    if (record == nullptr)
        return nullptr;
    record->palVersion = 0x300;
    record->palNumEntries = static_cast<WORD>(count);
    PALETTEENTRY *entries = record->palPalEntry;
    for (int32_t i = 0; i < count; ++i)
        entries[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, PC_NOCOLLAPSE};
    HPALETTE palette = CreatePalette(record);
    // CreatePalette keeps its own copy of the colours, so the record is freed whether or not it
    // succeeded.
    HeapFree(heap, 0, record);
    return palette;
}

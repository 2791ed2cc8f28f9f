#include "dib_image.h"

#include <algorithm>

namespace {

constexpr uint32_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
// A colour table never gets more than 256 filled entries, whatever its room.
constexpr uint32_t kMaxFilledEntries = 256;
constexpr int32_t kMaxPaletteEntries = 65535; // the range of palNumEntries

// 24 bits carry no colour table. Every other depth gets room for 2^(b mod 32)
// entries: 65,536 at 16 bits, and a single one at 32 bits.
uint64_t HeaderBlockBytes(uint32_t bitsPerPixel)
{
    if (bitsPerPixel == 24)
        return kHeaderBytes;
    return kHeaderBytes + (uint64_t(sizeof(RGBQUAD)) << (bitsPerPixel % 32));
}

// The header's 32-bit size fields must hold the row length in bits and the
// pixel memory in bytes exactly; anything larger cannot be described.
bool IsDescribable(int32_t width, int32_t height, uint32_t bitsPerPixel)
{
    if (width <= 0 || height <= 0 || bitsPerPixel == 0 || bitsPerPixel > 32)
        return false;
    // Adding 31 rounds up to whole 32-bit units: 3 pixels at 24 bits give 72 + 31 = 103, then 103
    // / 32 * 4 = 12 bytes a row. In 64 bits neither product can overflow for the arguments let
    // through above.
    const uint64_t rowBits = uint64_t(width) * bitsPerPixel + 31;
    return rowBits <= UINT32_MAX && rowBits / 32 * 4 * uint64_t(height) <= UINT32_MAX;
}

// Levels rise by one per entry, so a 16-entry ramp ends at 15. The count must not pass 256, or
// BYTE(k) would start again at 0.
void FillGreyRamp(RGBQUAD *table, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
        table[k] = {BYTE(k), BYTE(k), BYTE(k), 0};
}

void FillBlueRamp(RGBQUAD *table, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
        table[k] = {BYTE(k), 0, 0, 0};
}

// The palette's colours without its flags; entries it does not have stay black.
void FillFromPalette(RGBQUAD *table, uint32_t count, HPALETTE source)
{
    PALETTEENTRY entries[kMaxFilledEntries] = {};
    const UINT read = GetPaletteEntries(source, 0, kMaxFilledEntries, entries);
    if (read == 0) {
        FillGreyRamp(table, count);
        return;
    }
    const uint32_t copied = std::min<uint32_t>(read, count);
    for (uint32_t k = 0; k < copied; ++k)
        table[k] = {entries[k].peBlue, entries[k].peGreen, entries[k].peRed, 0};
}

void FillColorTable(RGBQUAD *table, uint32_t count, ColorFill fill)
{
    if (fill.kind == ColorFill::BlueRamp)
        FillBlueRamp(table, count);
    else
        FillFromPalette(table, count, fill.source);
}

} // namespace

uint32_t DibStride(uint32_t width, uint32_t bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) & ~31u) / 8;
}

DibHeader::DibHeader(int32_t width, int32_t height, uint32_t bitsPerPixel, ColorFill fill)
{
    const uint64_t blockBytes = HeaderBlockBytes(bitsPerPixel);
    if (!IsDescribable(width, height, bitsPerPixel) || blockBytes > UINT32_MAX)
        return;
    info_ = static_cast<BITMAPINFO *>(LocalAlloc(LMEM_ZEROINIT, static_cast<SIZE_T>(blockBytes)));
    if (info_ == nullptr)
        return;
    blockBytes_ = static_cast<uint32_t>(blockBytes);
    tableRoom_ = (blockBytes_ - kHeaderBytes) / sizeof(RGBQUAD);
    tableFilled_ = std::min(kMaxFilledEntries, tableRoom_);

    BITMAPINFOHEADER &header = info_->bmiHeader;
    header.biSize = kHeaderBytes;
    header.biWidth = width;
    header.biHeight = height; // positive: the first row in memory is the picture's bottom row
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitsPerPixel);
    header.biCompression = BI_RGB;
    header.biSizeImage = DibStride(uint32_t(width), bitsPerPixel) * uint32_t(height);
    header.biClrUsed = bitsPerPixel < 24 ? 1u << bitsPerPixel : 0;
    if (bitsPerPixel != 24)
        FillColorTable(info_->bmiColors, tableFilled_, fill);
}

DibHeader::~DibHeader()
{
    if (info_ != nullptr)
        LocalFree(info_);
}

HPALETTE CreatePaletteFromColorTable(int32_t count, const RGBQUAD *table)
{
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
    HeapFree(heap, 0, record);
    return palette;
}

DibImage CreateDibImage(int32_t width, int32_t height, uint32_t bitsPerPixel, ColorFill fill, bool paletteWanted)
{
    DibImage made;
    const DibHeader header(width, height, bitsPerPixel, fill);
    if (header.info() == nullptr)
        return made;
    if (paletteWanted)
        made.palette = CreatePaletteFromColorTable(static_cast<int32_t>(header.tableFilled()),
                                                   header.info()->bmiColors);
    made.image = CreateDIBSection(nullptr, header.info(), DIB_RGB_COLORS, &made.bits, nullptr, 0);
    GdiFlush();
    return made;
}

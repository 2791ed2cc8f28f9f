/*
 * Builds a new image in steps: the requested size is checked, a temporary header block with its
 * colour table is filled, an optional palette is made from that same table, and GDI creates the
 * section from the block. Failure travels as null handles and pointers, not as exceptions. The
 * result is a move-only owner, so each handle has one holder that deletes it unless it is released
 * first.
 */
#include "kernels/dib_image.h"

#include "kernels/color_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kBitFieldBytes = 3 * sizeof(DWORD); // red, green and blue masks

// 24 bits carry no colour table. Every other depth gets room for 2^(b mod 32)
// entries: 65,536 at 16 bits, and a single one at 32 bits.
uint64_t ColorTableBytes(uint32_t bitsPerPixel)
{
    if (bitsPerPixel == 24)
        return 0;
    // The constructor calls this before it has checked the depth; the remainder keeps the shift
    // below 32 for any value. At 8 bits the result is 4 << 8, or 1,024 bytes.
    return uint64_t(sizeof(RGBQUAD)) << (bitsPerPixel % 32);
}

// The header's 32-bit size fields must hold the row length in bits and the
// pixel memory in bytes exactly; anything larger cannot be described.
bool IsDescribable(int32_t width, int32_t height, uint32_t bitsPerPixel)
{
    if (width <= 0 || height <= 0 || bitsPerPixel == 0 || bitsPerPixel > 32)
        return false;
    // Adding 31 rounds the row up to whole 32-bit units: 5 pixels at 24 bits give 120 + 31 = 151,
    // then 151 / 32 * 4 = 16 bytes.
    const uint64_t rowBits = uint64_t(width) * bitsPerPixel + 31;
    return rowBits <= UINT32_MAX && rowBits / 32 * 4 * uint64_t(height) <= UINT32_MAX;
}

// The count comes from tableFilled_ and is at most 256, so the index fits in a byte.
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

// The palette's colours; entries it does not have stay black, and a palette
// that gives none leaves the grey ramp.
void FillColorTable(RGBQUAD *table, uint32_t count, ColorFill fill)
{
    if (fill.kind == ColorFill::BlueRamp)
        FillBlueRamp(table, count);
    else if (ColorTableFromPalette(fill.source, table, count) == 0)
        FillGreyRamp(table, count);
}

} // namespace

DibHeader::DibHeader(int32_t width, int32_t height, uint32_t bitsPerPixel, ColorFill fill, const DWORD *bitFields)
{
    const uint64_t tableBytes = ColorTableBytes(bitsPerPixel);
    const uint64_t blockBytes = kHeaderBytes + (bitFields != nullptr ? kBitFieldBytes : 0) + tableBytes;
    // Returning here leaves info_ null and the counts at 0, which CreateDibImage takes as failure.
    if (!IsDescribable(width, height, bitsPerPixel) || blockBytes > UINT32_MAX)
        return;
    // Zero filling matters: header fields not set below must be 0, and table entries that are not
    // filled stay black.
    info_ = static_cast<BITMAPINFO *>(LocalAlloc(LMEM_ZEROINIT, static_cast<SIZE_T>(blockBytes)));
    if (info_ == nullptr)
        return;
    blockBytes_ = static_cast<uint32_t>(blockBytes);
    // Must be set before colorTable() is called, since that uses it to skip the three masks.
    hasBitFields_ = bitFields != nullptr;
    tableRoom_ = static_cast<uint32_t>(tableBytes / sizeof(RGBQUAD));
    // At 16 bits there is room for 65,536 entries but 256 are filled; at 32 bits both numbers are
    // 1.
    tableFilled_ = std::min(kMaxTableColors, tableRoom_);

    BITMAPINFOHEADER &header = info_->bmiHeader;
    header.biSize = kHeaderBytes;
    header.biWidth = width;
    header.biHeight = height; // positive: the first row in memory is the picture's bottom row
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitsPerPixel);
    header.biCompression = hasBitFields_ ? BI_BITFIELDS : BI_RGB;
    header.biSizeImage = DibStride(uint32_t(width), bitsPerPixel) * uint32_t(height);
    header.biClrUsed = bitsPerPixel < 24 ? 1u << bitsPerPixel : 0;
    if (hasBitFields_)
        std::memcpy(info_->bmiColors, bitFields, kBitFieldBytes);
    if (bitsPerPixel != 24)
        FillColorTable(colorTable(), tableFilled_, fill);
}

DibHeader::~DibHeader()
{
    if (info_ != nullptr)
        LocalFree(info_);
}

NewImage::~NewImage()
{
    Delete();
}

// The source is left with nulls, so its destructor deletes nothing.
NewImage::NewImage(NewImage &&other) noexcept
    : image_(std::exchange(other.image_, nullptr)), pixels_(std::exchange(other.pixels_, nullptr)),
      palette_(std::exchange(other.palette_, nullptr))
{
}

NewImage &NewImage::operator=(NewImage &&other) noexcept
{
    // Without this check, moving an object to itself would delete the handles it is meant to keep.
    if (this != &other) {
        Delete();
        image_ = std::exchange(other.image_, nullptr);
        pixels_ = std::exchange(other.pixels_, nullptr);
        palette_ = std::exchange(other.palette_, nullptr);
    }
    return *this;
}

HBITMAP NewImage::ReleaseImage() noexcept
{
    // The pixel memory belongs to the image, so the pointer goes with it. HasPixels() answers
    // false from here on; callers must finish with Pixels() first.
    pixels_ = nullptr;
    return std::exchange(image_, nullptr);
}

HPALETTE NewImage::ReleasePalette() noexcept
{
    return std::exchange(palette_, nullptr);
}

void NewImage::Delete() noexcept
{
    if (image_ != nullptr)
        DeleteObject(image_);
    if (palette_ != nullptr)
        DeleteObject(palette_);
    // Cleared so that a second Delete does not delete the same handles again.
    image_ = nullptr;
    pixels_ = nullptr;
    palette_ = nullptr;
}

NewImage CreateDibImage(int32_t width, int32_t height, uint32_t bitsPerPixel, ColorFill fill, bool paletteWanted,
                        const DWORD *bitFields)
{
    const DibHeader header(width, height, bitsPerPixel, fill, bitFields);
    if (header.info() == nullptr)
        return NewImage();
    HPALETTE palette = nullptr;
    // At 24 bits the filled count is 0, which CreatePaletteFromColorTable refuses, so a wanted
    // palette comes back null.
    if (paletteWanted)
        palette = CreatePaletteFromColorTable(static_cast<int32_t>(header.tableFilled()), header.colorTable());
    void *pixels = nullptr;
    HBITMAP image = CreateDIBSection(nullptr, header.info(), DIB_RGB_COLORS, &pixels, nullptr, 0);
    GdiFlush();
    return NewImage(image, pixels, palette);
}

/*
 * Copies a section's pixels in one block, which works because the new header repeats the source's
 * width, depth and row order and so gives the same memory layout. Up to 8 bits per pixel the
 * indexes stay and take their colours from the new table. The caller owns the returned handle.
 */
#include "classlib/palette_copy.h"

#include "classlib/bitmap_error.h"
#include "kernels/color_table.h"

#include <cstring>

namespace {

struct SectionInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[kMaxTableColors];
};

BITMAPINFOHEADER HeaderOf(const SectionDescription &section)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = section.width;
    // A negative height asks GDI for a top-down section: 100 top-down rows give -100. With the
    // wrong sign the block copy would show the picture upside down.
    header.biHeight = section.order == RowOrder::TopDown ? -section.height : section.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(section.bitsPerPixel);
    header.biCompression = section.HasMasks() ? BI_BITFIELDS : BI_RGB;
    return header;
}

} // namespace

SectionCopy CopySectionWithPalette(const SectionDescription &section, HPALETTE palette)
{
    SectionInfo info = {};
    info.header = HeaderOf(section);
    // 16- and 32-bit images may name their colour masks; the copy keeps them.
    if (info.header.biCompression == BI_BITFIELDS)
        std::memcpy(info.colors, section.masks, sizeof(section.masks));
    if (section.bitsPerPixel <= 8) {
        // At 4 bits the room is 16 entries; a palette of 10 colours then gives a biClrUsed of 10.
        info.header.biClrUsed = ColorTableFromPalette(palette, info.colors, 1u << section.bitsPerPixel);
        if (info.header.biClrUsed == 0)
            throw BitmapError("the palette has no colours to give the image");
    }

    void *pixels = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &pixels,
                                    nullptr, 0);
    if (copy == nullptr || pixels == nullptr) {
        if (copy != nullptr)
            DeleteObject(copy);
        throw BitmapError("cannot create the copy of the image for the palette");
    }
    // Drawing still queued for the source must reach its memory before that is read directly.
    GdiFlush();
    std::memcpy(pixels, section.bits, section.PixelBytes());
    SectionCopy result = {copy, section};
    // Until this line the copied description still points at the source's pixels.
    result.section.bits = static_cast<BYTE *>(pixels);
    return result;
}

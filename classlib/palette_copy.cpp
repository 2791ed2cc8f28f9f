#include "palette_copy.h"

#include "bitmap_error.h"

#include <cstring>

namespace {

struct SectionInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// The palette's first entries, as many as `room`, as a colour table.
DWORD ColorTableFromPalette(HPALETTE palette, UINT room, RGBQUAD *colors)
{
    PALETTEENTRY entries[256] = {};
    const UINT count = GetPaletteEntries(palette, 0, room, entries);
    if (count == 0)
        throw BitmapError("the palette has no colours to give the image");
    for (UINT i = 0; i < count; ++i)
        colors[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    return count;
}

} // namespace

SectionCopy CopySectionWithPalette(HBITMAP image, const SectionLayout &layout, HPALETTE palette)
{
    DIBSECTION section = {};
    if (GetObjectA(image, sizeof(section), &section) != sizeof(section))
        throw BitmapError("the image to copy is not a device-independent section");

    SectionInfo info = {};
    info.header = section.dsBmih;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biHeight = layout.topDown ? -layout.height : layout.height;
    info.header.biSizeImage = 0;
    info.header.biClrUsed = 0;
    info.header.biClrImportant = 0;
    // 16- and 32-bit images may name their colour masks; the copy keeps them.
    if (info.header.biCompression == BI_BITFIELDS)
        std::memcpy(info.colors, section.dsBitfields, sizeof(section.dsBitfields));
    if (layout.bitsPerPixel <= 8)
        info.header.biClrUsed = ColorTableFromPalette(palette, 1u << layout.bitsPerPixel, info.colors);

    void *pixels = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &pixels,
                                    nullptr, 0);
    if (copy == nullptr || pixels == nullptr) {
        if (copy != nullptr)
            DeleteObject(copy);
        throw BitmapError("cannot create the copy of the image for the palette");
    }
    GdiFlush();
    std::memcpy(pixels, layout.bits, layout.stride * static_cast<size_t>(layout.height));
    SectionCopy result = {copy, layout};
    result.layout.bits = static_cast<BYTE *>(pixels);
    return result;
}

// New device-independent images and logical palettes, for the filters that
// replace the host's image by one they build.
//
//   DibImage made = CreateDibImage(width, height, bits, PaletteFill(palette), false);
//   if (made.bits == nullptr) ... no image was made (made.image may still need deleting)
//   ... write the pixels, rows DibStride(width, bits) bytes apart, bottom row first ...
//   GdiFlush();
//
// Every handle returned belongs to the caller. The header block and the
// palette record are temporary and gone before the call returns.
#pragma once

#include <windows.h>

#include <cstdint>

// How the colour table of a new image is filled.
struct ColorFill {
    enum Kind { FromPalette, BlueRamp } kind;
    // FromPalette: the palette whose first entries become the table; null
    // (or a palette that cannot be read) gives the grey ramp instead.
    HPALETTE source;
};
inline ColorFill PaletteFill(HPALETTE source) { return {ColorFill::FromPalette, source}; }
inline ColorFill BlueRampFill() { return {ColorFill::BlueRamp, nullptr}; }

// Bytes in one pixel row: the row's bits rounded up to a multiple of 32.
uint32_t DibStride(uint32_t width, uint32_t bitsPerPixel);

// The BITMAPINFO block a new image is described by: the 40-byte header and
// its colour table in one zero-filled LocalAlloc block, freed when this goes.
// Sizes whose rows or pixel memory do not fit in 32 bits get no block.
class DibHeader {
public:
    DibHeader(int32_t width, int32_t height, uint32_t bitsPerPixel, ColorFill fill);
    ~DibHeader();
    DibHeader(const DibHeader &) = delete;
    DibHeader &operator=(const DibHeader &) = delete;

    // Null when the block could not be made.
    BITMAPINFO *info() const { return info_; }
    uint32_t blockBytes() const { return blockBytes_; }
    // Entries the colour table has room for, and how many of them were filled.
    uint32_t tableRoom() const { return tableRoom_; }
    uint32_t tableFilled() const { return tableFilled_; }

private:
    BITMAPINFO *info_ = nullptr;
    uint32_t blockBytes_ = 0;
    uint32_t tableRoom_ = 0;
    uint32_t tableFilled_ = 0;
};

// A logical palette of `count` entries (1 to 65,535) from a colour table,
// each entry flagged PC_NOCOLLAPSE; null when none could be made.
HPALETTE CreatePaletteFromColorTable(int32_t count, const RGBQUAD *table);

struct DibImage {
    HBITMAP image = nullptr;
    void *bits = nullptr;        // the pixel memory; null means no image was made
    HPALETTE palette = nullptr;  // when one was wanted: made from the colour table
};

// A bottom-up section of `width` x `height` (both positive) at `bitsPerPixel`.
// A wanted palette is made before the section, so it comes back even when
// the section cannot be created.
DibImage CreateDibImage(int32_t width, int32_t height, uint32_t bitsPerPixel, ColorFill fill, bool paletteWanted);

// New device-independent images and their logical palettes, for the filters
// that replace the host's image by one they build.
//
//   NewImage made = CreateDibImage(width, height, bits, PaletteFill(palette), false);
//   if (!made.HasPixels()) return ...;    // nothing was made; nothing to delete
//   ... write made.Pixels(), rows DibStride(width, bits) bytes apart, bottom row first ...
//   GdiFlush();
//   context.image = made.ReleaseImage();  // the host's from now on
//
// A NewImage owns what it holds: whatever is not released by the time it
// goes is deleted with it, on every way out. The header block and the
// palette record are temporary and gone before CreateDibImage returns.
#pragma once

#include "kernels/section_description.h"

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

// The BITMAPINFO block a new image is described by: the 40-byte header and
// its colour table in one zero-filled LocalAlloc block, freed when this goes.
// Sizes whose rows or pixel memory do not fit in 32 bits get no block.
//
// With `bitFields` (red, green and blue masks, for 16 and 32 bits) the image
// is a BI_BITFIELDS section: the three masks follow the header and the
// colour table follows them, with the same room and fill as without. An
// image copied from a 5-6-5 source, say, must keep its masks, or its pixels
// would be read as 5-5-5 and every colour would change.
class DibHeader {
public:
    DibHeader(int32_t width, int32_t height, uint32_t bitsPerPixel, ColorFill fill,
              const DWORD *bitFields = nullptr);
    ~DibHeader();
    DibHeader(const DibHeader &) = delete;
    DibHeader &operator=(const DibHeader &) = delete;

    // Null when the block could not be made.
    BITMAPINFO *info() const { return info_; }
    // The colour table: right after the header, or after the masks.
    RGBQUAD *colorTable() const { return info_->bmiColors + (hasBitFields_ ? 3 : 0); }
    uint32_t blockBytes() const { return blockBytes_; }
    // Entries the colour table has room for, and how many of them were filled.
    uint32_t tableRoom() const { return tableRoom_; }
    uint32_t tableFilled() const { return tableFilled_; }

private:
    BITMAPINFO *info_ = nullptr;
    uint32_t blockBytes_ = 0;
    uint32_t tableRoom_ = 0;
    uint32_t tableFilled_ = 0;
    bool hasBitFields_ = false;
};

// A new image and, when one was wanted, its palette, owned until released.
class NewImage {
public:
    NewImage() = default;
    NewImage(HBITMAP image, void *pixels, HPALETTE palette) : image_(image), pixels_(pixels), palette_(palette) {}
    ~NewImage();
    NewImage(NewImage &&other) noexcept;
    NewImage &operator=(NewImage &&other) noexcept;
    NewImage(const NewImage &) = delete;
    NewImage &operator=(const NewImage &) = delete;

    // The pixel memory decides: without it no image was made.
    bool HasPixels() const { return pixels_ != nullptr; }
    HBITMAP image() const { return image_; }
    void *Pixels() const { return pixels_; }
    HPALETTE palette() const { return palette_; }

    // Hands a handle over; this no longer deletes it.
    HBITMAP ReleaseImage() noexcept;
    HPALETTE ReleasePalette() noexcept;

private:
    void Delete() noexcept;

    HBITMAP image_ = nullptr;
    void *pixels_ = nullptr; // lives as long as the image
    HPALETTE palette_ = nullptr;
};

// A bottom-up section of `width` x `height` (both positive) at `bitsPerPixel`,
// with the colour masks `bitFields` when given (see DibHeader).
// A wanted palette is made before the section, so it comes back even when
// the section cannot be created.
NewImage CreateDibImage(int32_t width, int32_t height, uint32_t bitsPerPixel, ColorFill fill, bool paletteWanted,
                        const DWORD *bitFields = nullptr);

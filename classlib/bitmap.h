// TBitmap: the bitmap object that filters can work through instead of raw
// GDI calls. It wraps one device-independent section and one logical
// palette, owns both while it holds them, and gives them back on request.
//
//   TBitmap bitmap;                     // an empty object: Width and Height 0
//   bitmap.SetHandle(image);            // owns `image` from now on
//   bitmap.SetPalette(palette);         // owns `palette`; the image becomes a copy
//   BYTE *top = bitmap.ScanLine(0);     // the top picture row, in the image's memory
//   HBITMAP mine = bitmap.ReleaseHandle();    // the caller owns the handles
//   HPALETTE ours = bitmap.ReleasePalette();  // again; the object deletes neither
//
// Every failure throws BitmapError and leaves the object as it was before the
// call; the one exception is a palette given up in SetPalette that cannot be
// deleted (below). A handle that the object still owns when it is destroyed
// is deleted with it, and no other.
#pragma once

#include "classlib/bitmap_error.h"
#include "kernels/section_description.h"

#include <windows.h>

#include <cstdint>

class TBitmap {
public:
    TBitmap() = default;
    ~TBitmap();
    TBitmap(const TBitmap &) = delete;
    TBitmap &operator=(const TBitmap &) = delete;

    // Takes over a device-independent section (null: no image). The image
    // held until then, if another, is deleted.
    void SetHandle(HBITMAP image);
    HBITMAP Handle() const { return image_; }

    // Takes over a logical palette; a null palette changes nothing. When an
    // image is held, it is replaced by a copy that uses the palette: at 1, 4
    // and 8 bits per pixel the copy's colour table holds the palette's
    // entries and the pixels keep their colour indexes; at 16, 24 and 32 bits
    // it is a plain copy of the pixels. The image handle held until then is
    // deleted, and so is the palette held until then, if another; when that
    // palette cannot be deleted, the object throws with the copy and the new
    // palette already in place.
    void SetPalette(HPALETTE palette);
    HPALETTE Palette() const { return palette_; }

    // The picture's size in pixels; 0 and 0 without an image.
    int32_t Width() const { return section_.width; }
    int32_t Height() const { return section_.height; }

    // The first byte of picture row `row`, counted from the top, inside the
    // image's own pixel memory, for bottom-up and top-down sections alike.
    // Finishes pending drawing first. Throws for a row outside 0 to Height - 1.
    BYTE *ScanLine(int32_t row) const;

    // Give the handles back: the object forgets them and will not delete them.
    HBITMAP ReleaseHandle() noexcept;
    HPALETTE ReleasePalette() noexcept;

private:
    void ReplaceImage(HBITMAP image, const SectionDescription &section);

    HBITMAP image_ = nullptr;
    HPALETTE palette_ = nullptr;
    SectionDescription section_;
};

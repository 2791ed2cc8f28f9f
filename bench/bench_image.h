// The images kelbench runs filters on: square bottom-up sections made as a
// host makes them, every page already touched, so that a filter's time is
// its own work and not the system's first touch of the host's memory.
#pragma once

#include "win32/gdi_object.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

class BenchImage {
public:
    // Throws std::runtime_error when the system cannot make the section.
    BenchImage(long side, int bitsPerPixel);

    HBITMAP handle() const { return image_.get(); }
    // For a filter that deletes the image itself: this no longer will.
    HBITMAP release() { return image_.release(); }

    BYTE *bits() const { return bits_; }
    size_t stride() const { return stride_; }
    size_t bytes() const { return stride_ * size_t(side_); }

private:
    long side_;
    BitmapObject image_;
    BYTE *bits_ = nullptr;
    size_t stride_ = 0;
};

// A new section of `width` x `height` at that depth, pages not yet touched,
// with the default header and a grey colour table: what a rotation must at
// least create. Null when the system cannot make it.
HBITMAP CreatePlainSection(long width, long height, int bitsPerPixel, BYTE **bits);

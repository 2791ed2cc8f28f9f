// Reads TIFF files through libtiff, straight into the section one row (or
// one row of tiles) at a time: strips and tiles, interleaved and planar
// samples, every compression the library is built with (LZW, deflate,
// PackBits, JPEG, fax G3 and G4), 1 to 16 bits a sample in either byte
// order and floating-point samples; grey, palette, RGB and CMYK, with or
// without alpha. Of a file of several pages the first is read, with a
// note. Samples wider than 8 bits are narrowed once, by rounding.
#pragma once

#include "image_io/format_table.h"
#include "image_io/image_source.h"
#include "image_io/loaded_image.h"

#include <string>

// False, with a one-line reason in `error`; a file whose data ends before
// its last row is refused.
bool LoadTiff(const ImageSource &source, LoadedImage &loaded, std::string &error);

// What the first directory declares, for the check of the file's length.
bool TiffDeclares(const ImageSource &source, DeclaredPixels &declared);

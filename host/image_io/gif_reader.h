// GIF files read through giflib, a row at a time straight into the section:
// the first frame, interlaced or not, as an 8-bit paletted section with the
// frame's colour table, on a picture of the file's screen size (what the
// frame does not cover is its transparent colour, or else the background
// colour). A transparent colour is kept as the palette's transparency, and
// the ICC profile and XMP packet of their application extensions in the
// metadata. A note says how many frames after the first were left. A file that is
// damaged, or ends before its last record, is refused.
#pragma once

#include "image_io/format_table.h"
#include "image_io/image_source.h"
#include "image_io/loaded_image.h"

#include <string>

// False, with a one-line reason in `error`.
bool LoadGif(const ImageSource &source, LoadedImage &loaded, std::string &error);

// The size of the file's first frame, which its data has to hold: the
// screen around it costs no bytes.
bool GifDeclares(const ImageSource &source, DeclaredPixels &declared);

// GIF's LZW codes are 2 bits at the least, and none stands for more than
// 4096 pixels.
double GifLeastBytes(uint64_t width, uint64_t height, unsigned bitsPerPixel);

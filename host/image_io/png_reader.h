// PNG files read through libspng, a row at a time straight into the
// section: palette and grey pictures of up to 8 bits as paletted sections
// (2 bits widened to 4), 16-bit grey as 8-bit grey, colour as 24-bit, and
// anything with alpha (an alpha channel, or a transparent colour given by
// tRNS) as 32-bit with alpha; 16-bit samples narrowed once, by rounding.
// Interlaced pictures go the same way, each pass's pixels put in place.
// The resolution, the colour profile, EXIF, XMP and a palette's
// transparency are kept in the metadata.
#pragma once

#include "image_io/image_source.h"
#include "image_io/loaded_image.h"

#include <string>

// False, with a one-line reason in `error`.
bool LoadPng(const ImageSource &source, LoadedImage &loaded, std::string &error);

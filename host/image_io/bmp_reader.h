// Reads BMP files: core (12-byte), info (40-byte) and the larger V2 to V5
// headers; 1, 4, 8, 16, 24 and 32 bits per pixel; bit fields, those with an
// alpha mask (16-bit ARGB 1555 and 4444) read as 32-bit with alpha; top-down
// rows; RLE8 and RLE4.
//
// This reader is kept by hand beside the platform's codecs for two reasons
// measured under Wine: its BMP decoder holds the whole pixel data in memory
// beside the caller's buffer (a 96 MB picture peaked at 186 MB), which the
// largest pictures cannot afford, and it expands RLE pictures to 32 bits,
// losing their colour indexes. Here the pixels are read from the file (or
// the bytes in memory) straight into the section.
#pragma once

#include "image_io/image_source.h"
#include "image_io/loaded_image.h"

#include <string>

// A file whose pixel data overlaps its headers or runs past its end, or
// whose compressed data ends before its last row, is refused, with a
// one-line reason in `error`.
bool LoadBmp(const ImageSource &source, LoadedImage &loaded, std::string &error);

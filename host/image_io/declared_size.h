// Refuses a file too short for the picture it declares before a decoder is
// given it: the readers make the whole section before the first row is
// decoded, so 178 bytes declaring 20000 x 20000 grey pixels would cost 450
// MB before the data ran out; and the refusal says why.
#pragma once

#include "image_io/format_table.h"
#include "image_io/image_source.h"

#include <cstdint>
#include <string>

// False, with a line for the user in `error`, when the file's header
// declares more pixels than its length can hold at the best compression
// its format allows (the bounds below). Formats with no bound, and headers
// not understood, pass: the reader judges them.
bool HoldsDeclaredPixels(const ImageSource &source, std::string &error);

// The fewest bytes in which a file of `format` can hold `width` x `height`
// pixels of `bitsPerPixel` bits; 0 where no bound is known (a BMP, which is
// read and written by kelhost itself).
double LeastFileBytes(ImageFormat format, uint64_t width, uint64_t height, unsigned bitsPerPixel);

// What a PNG's IHDR and a JPEG's frame header declare.
bool PngDeclares(const ImageSource &file, DeclaredPixels &declared);
bool JpegDeclares(const ImageSource &file, DeclaredPixels &declared);

// The formats' bounds: a PNG (deflate packs at most 1032 to 1), a JPEG with
// Huffman coding (at least one bit for each 8 x 8 block) and a TIFF (its
// best, fax coding of a blank page, spends a bit on a row of up to 65536
// pixels).
double PngLeastBytes(uint64_t width, uint64_t height, unsigned bitsPerPixel);
double JpegLeastBytes(uint64_t width, uint64_t height, unsigned bitsPerPixel);
double TiffLeastBytes(uint64_t width, uint64_t height, unsigned bitsPerPixel);

// A TIFF's EXIF, between its tags and the block the other formats hold
// (see exif_block.h): the camera's tags of the first directory (make,
// model, orientation and the like) and the EXIF directory's, made into one
// block through libexif, and back.
#pragma once

#include <tiffio.h>

#include <string>

// The block made of the first directory of `tiff` and of the EXIF directory
// that `exifReader` (a handle of the same file, which it moves) reads at
// the place `tiff` gives; empty when the file has none of them.
std::string ExifOfTiff(TIFF *tiff, TIFF *exifReader);

// The block's camera tags, into the first directory being written. The
// orientation is left to the writer.
void SetExifCameraTags(TIFF *tiff, const std::string &exif);

// Whether the block has tags for an EXIF directory.
bool HasExifDirectory(const std::string &exif);

// The block's EXIF directory, written after the first directory and before
// the writer returns to it; `offset` is where it went.
bool WriteExifDirectory(TIFF *tiff, const std::string &exif, uint64_t &offset);

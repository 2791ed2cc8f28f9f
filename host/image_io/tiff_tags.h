// What a TIFF keeps beside its pixels, in its tags: the resolution, the
// orientation, the colour profile (ICCPROFILE), XMP (XMLPACKET), IPTC
// (RICHTIFFIPTC) and EXIF, whose camera tags stand in the first directory
// and the rest in a directory of its own.
#pragma once

#include "image_io/image_files.h"
#include "image_io/image_source.h"

#include <tiffio.h>

#include <string>
#include <vector>

// The tags of `tiff`'s first directory (of `source`, whose EXIF directory
// is read through a handle of its own) into `metadata`.
void ReadTiffTags(const ImageSource &source, TIFF *tiff, ImageMetadata &metadata);

// The tags of the first directory being written, as `options` keep them:
// the EXIF directory's place is left for WriteTiffExif to fill in. False
// when the library refused one.
bool SetTiffTags(TIFF *tiff, const SaveOptions &options);

// After the first directory is written: the EXIF directory, and its place
// in the first directory. False when the library failed.
bool WriteTiffExif(TIFF *tiff, const SaveOptions &options);

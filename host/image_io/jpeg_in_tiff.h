// Tells a TIFF whose pixels are JPEG-compressed from other TIFFs, only to
// say so when the platform's TIFF codec cannot read it (this runtime's is
// built without JPEG support, and fails with a bare "unspecified error",
// before it gives any metadata that would tell why).
#pragma once

#include "image_source.h"

// True when the source is a TIFF whose first picture has compression 6 or 7
// (JPEG, old and new style). Only the header and the first directory's
// entries are looked at.
bool IsJpegCompressedTiff(const ImageSource &source);

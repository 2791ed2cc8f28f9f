// Writes a section as PNG, JPEG or TIFF through the platform's imaging
// codecs. PNG and TIFF are lossless: paletted pictures stay paletted with
// their palette, 24-bit stays 24-bit, 32-bit with alpha keeps it; 16-bit
// and 32-bit without alpha become 24-bit. JPEG takes everything as 24-bit
// colour at the given quality (1 to 100).
#pragma once

#include "image_format.h"
#include "section_view.h"

#include <string>

#include <windows.h>

// Writes through `file`, a new empty file open for reading and writing. False,
// with the reason in `error`, when the codec fails.
bool SaveWithCodec(HANDLE file, const SectionView &view, ImageFormat format, int jpegQuality, bool alpha,
                   std::string &error);

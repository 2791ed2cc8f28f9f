// Writes a section as PNG, JPEG or TIFF through the platform's imaging
// codecs. PNG and TIFF are lossless: paletted pictures stay paletted with
// their palette, 24-bit stays 24-bit, 32-bit with alpha keeps it; 16-bit
// and 32-bit without alpha become 24-bit. JPEG takes everything as 24-bit
// colour at the given quality (1 to 100). False, with the reason alone in
// `error`, when any write failed or the file on disk is shorter than what
// the codec wrote.
#pragma once

#include "image_format.h"
#include "section_view.h"

#include <string>

bool SaveWithCodec(const std::string &path, const SectionView &view, ImageFormat format, int jpegQuality, bool alpha,
                   std::string &error);

// PNG files written through libspng, row by row from the section: paletted
// pictures stay paletted (with the input's palette transparency as tRNS),
// 24-bit stays 24-bit, 32-bit with alpha keeps it, 16-bit and 32-bit
// without alpha become 24-bit. The resolution goes in pHYs only where the
// input gave one; the colour profile in iCCP, EXIF in eXIf, XMP in iTXt.
#pragma once

#include "image_io/image_files.h"

#include <objidl.h>

#include <string>
#include <vector>

// Writes into `stream`. False, with the reason alone in `error`; `notes`
// gets a line, naming `output`, for each piece of metadata not kept.
bool SavePng(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
             std::string &error, std::vector<std::string> &notes);

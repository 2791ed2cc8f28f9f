// Writes a section as PNG, JPEG or TIFF through the platform's imaging
// codecs. PNG and TIFF are lossless: paletted pictures stay paletted with
// their palette, 24-bit stays 24-bit, 32-bit with alpha keeps it; 16-bit
// and 32-bit without alpha become 24-bit. JPEG takes everything as 24-bit
// colour at the given quality (1 to 100). False, with the reason alone in
// `error`, when any write failed or the file on disk is shorter than what
// the codec wrote.
#pragma once

#include "image_files.h"

#include <string>
#include <vector>

// The metadata of `options` goes in as far as the codec takes it; `notes`
// gets a line, naming `output`, for each piece it does not.
#include <windows.h>

// Writes through `file`, a new empty file open for reading and writing.
bool SaveWithCodec(HANDLE file, const SectionView &view, const SaveOptions &options,
                   const std::string &output, std::string &error, std::vector<std::string> &notes);

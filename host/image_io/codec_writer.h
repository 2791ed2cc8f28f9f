// Writes a section as TIFF through the platform's imaging codec (JPEG and
// PNG have writers of their own, on the imaging libraries). Lossless:
// paletted pictures stay paletted with their palette, 24-bit stays 24-bit,
// 32-bit with alpha keeps it; 16-bit and 32-bit without alpha become
// 24-bit. False, with the reason alone in `error`, when the codec failed; a
// failed write is the stream's to tell.
#pragma once

#include "image_files.h"

#include <string>
#include <vector>

#include <objidl.h>

// Writes into `stream`, new and empty, which the codec may seek and read
// back. The metadata of `options` goes in as far as the codec takes it;
// `notes` gets a line, naming `output`, for each piece it does not.
bool SaveWithCodec(IStream *stream, const SectionView &view, const SaveOptions &options,
                   const std::string &output, std::string &error, std::vector<std::string> &notes);

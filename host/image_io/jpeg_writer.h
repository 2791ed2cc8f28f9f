// JPEG files written through libjpeg-turbo, row by row from the section.
// A grey picture (a palette of greys) is written grey, everything else as
// 24-bit colour; a 32-bit picture's alpha is dropped. The quality is
// --quality's (90 unless given); at 90 and above the colour keeps its full
// resolution (4:4:4), below it is halved both ways (4:2:0), the library's
// usual. The resolution goes in the JFIF header, EXIF and XMP in APP1, the
// colour profile in APP2.
#pragma once

#include "image_io/image_files.h"

#include <objidl.h>

#include <string>
#include <vector>

// Writes into `stream`. False, with the reason alone in `error`; `notes`
// gets a line, naming `output`, for each piece of metadata not kept.
bool SaveJpeg(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
              std::string &error, std::vector<std::string> &notes);

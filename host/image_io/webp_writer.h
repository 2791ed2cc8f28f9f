// WebP files written through libwebp: lossy at --quality (as a JPEG's,
// default 90), or lossless with --lossless (every pixel as it stands, the
// colour under a transparent one too). 32-bit pictures with alpha keep it,
// and so does a palette's transparency; everything else is written as
// colour. The colour profile, EXIF and XMP go into the container's ICCP,
// EXIF and XMP chunks through libwebpmux. WebP has no place for a
// resolution but the EXIF's: a note says when one was left.
#pragma once

#include "image_io/image_files.h"

#include <objidl.h>

#include <string>
#include <vector>

// Writes into `stream`. False, with the reason alone in `error`; `notes`
// gets a line, naming `output`, for each piece of metadata not kept.
bool SaveWebp(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
              std::string &error, std::vector<std::string> &notes);

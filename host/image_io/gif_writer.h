// GIF files written through giflib, row by row from the section. Paletted
// pictures of 8 bits and below keep their colour table and indexes; the
// input's palette transparency keeps its one fully transparent entry.
// Deeper pictures of at most 256 colours (counting "transparent", for
// 32-bit alpha, as one) are written with exactly those; with more, the
// colours are reduced to 256 by giflib's median cut and a note says so. A
// The colour profile and XMP go into the application extensions other
// programs read them from. A GIF has no place for a resolution or EXIF:
// the notes say what was left.
#pragma once

#include "image_io/image_files.h"

#include <objidl.h>

#include <string>
#include <vector>

// Writes into `stream`. False, with the reason alone in `error`; `notes`
// gets a line, naming `output`, for each thing not kept.
bool SaveGif(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
             std::string &error, std::vector<std::string> &notes);

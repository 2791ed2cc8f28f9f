// The metadata the writers put in, beside what they cannot.
#pragma once

#include "image_io/image_files.h"

#include <string>
#include <vector>

// The input's EXIF block as it is to be written: saying orientation 1 when
// the pixels were turned upright by it; empty with --strip.
std::string ExifToWrite(const ImageMetadata &metadata);

// A note for a PNG's text chunks, which only a PNG holds.
void NoteBlocksNotCopied(const SaveOptions &options, const std::string &output, std::vector<std::string> &notes);

// WebP files read through libwebp: lossy and lossless, decoded straight
// into the section's rows, as 24-bit, or 32-bit with alpha when the picture
// has any. Of an animation, the first frame on its canvas (transparent
// where the frame does not cover it), and a note says how many frames were
// left. The EXIF, XMP and ICC chunks are kept in the metadata (read through
// libwebpdemux), and the orientation and resolution the EXIF gives. A file
// that is damaged, or shorter than its RIFF header says, is refused.
#pragma once

#include "image_io/image_source.h"
#include "image_io/loaded_image.h"

#include <string>

// False, with a one-line reason in `error`.
bool LoadWebp(const ImageSource &source, LoadedImage &loaded, std::string &error);

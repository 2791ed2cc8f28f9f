// JPEG files read through libjpeg-turbo, row by row straight into the
// section: colour as 24-bit, grey as 8-bit with a grey palette, CMYK and
// YCCK turned to colour. EXIF, XMP, the ICC profile and the JFIF density
// (or, where the JFIF header gives none, the EXIF's resolution) are kept in
// the metadata. A file whose data is damaged or ends before
// its last row is refused: its missing rows would be made up.
#pragma once

#include "image_io/image_source.h"
#include "image_io/loaded_image.h"

#include <string>

// False, with a one-line reason in `error`; `notes` gets the library's
// warnings about a file it could still read whole.
bool LoadJpeg(const ImageSource &source, LoadedImage &loaded, std::string &error, std::vector<std::string> &notes);

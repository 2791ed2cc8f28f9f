// Reads PNG, JPEG, TIFF, GIF (its first frame) and whatever else the
// platform's imaging codecs decode, straight into a section: paletted
// pictures at 1, 4 or 8 bits with their palette (2-bit widened to 4),
// 16-bit 5-6-5 and 5-5-5 as they are, 32-bit with alpha kept, the rest as
// 24 bits (or 32 with alpha).
#pragma once

#include "image_source.h"
#include "loaded_image.h"

#include <string>

bool LoadWithCodec(const ImageSource &input, LoadedImage &loaded, std::string &error);

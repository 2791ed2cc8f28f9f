// The EXIF orientation of a photo, applied to its pixels (--auto-orient):
// a camera stores the picture as its sensor saw it and says in a tag how to
// turn it upright. Every depth is turned, its palette and masks kept.
#pragma once

#include "image_io/loaded_image.h"

#include <string>

// Turns `loaded` upright by its metadata's orientation (2 to 8; 1 and an
// unknown one leave it), which then says 1. False, with a reason in
// `error`, when the turned picture cannot be made.
bool TurnUpright(LoadedImage &loaded, std::string &error);

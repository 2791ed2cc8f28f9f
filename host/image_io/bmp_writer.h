// Writes a section as a BMP at its own depth and size, bottom-up, with a
// 40-byte header, the full colour table of a paletted depth and the colour
// masks of a bit-field section; a 32-bit picture with alpha gets the V4
// header, whose alpha mask says so, and a picture with a colour profile the
// V5 header, the profile embedded after the pixels.
//
// Kept by hand: the platform's BMP encoder drops alpha (it writes 32-bit
// pictures at 24 bits under Wine) and lays its headers out its own way,
// while stored files and scripts rely on this exact output.
#pragma once

#include "image_io/section_view.h"

#include <string>

#include <objidl.h>

// Writes into `stream`, new and empty. False, with the reason alone in
// `error`, when a write failed. `dpiX` and `dpiY` of 0 leave the resolution
// unsaid, as before; an empty `profile` embeds none.
bool SaveBmp(IStream *stream, const SectionView &view, bool alpha, double dpiX, double dpiY,
             const std::string &profile, std::string &error);

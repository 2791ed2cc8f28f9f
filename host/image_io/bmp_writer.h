// Writes a section as a BMP at its own depth and size, bottom-up, with a
// 40-byte header, the full colour table of a paletted depth and the colour
// masks of a bit-field section; a 32-bit picture with alpha gets the V4
// header, whose alpha mask says so.
//
// Kept by hand: the platform's BMP encoder drops alpha (it writes 32-bit
// pictures at 24 bits under Wine) and lays its headers out its own way,
// while stored files and scripts rely on this exact output.
#pragma once

#include "section_view.h"

#include <string>

#include <windows.h>

// Writes through `file`, a new empty file open for writing. False, with the
// reason alone in `error`, when any write failed or the file on disk is
// shorter than what was written. `dpiX` and `dpiY` of 0 leave the resolution
// unsaid, as before.
bool SaveBmpFile(HANDLE file, const SectionView &view, bool alpha, double dpiX, double dpiY, std::string &error);

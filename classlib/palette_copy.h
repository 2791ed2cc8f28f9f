// The copy of a section that the bitmap object makes when it takes a palette.
#pragma once

#include "kernels/section_description.h"

#include <windows.h>

struct SectionCopy {
    HBITMAP image;
    SectionDescription section;
};

// A new section of the same size, depth, masks and row order as `section`,
// holding the same pixel bytes. At 1, 4 and 8 bits per pixel its colour
// table is made of the palette's entries. Throws BitmapError; nothing is
// left behind then.
SectionCopy CopySectionWithPalette(const SectionDescription &section, HPALETTE palette);

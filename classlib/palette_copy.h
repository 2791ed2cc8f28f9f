// The copy of a section that the bitmap object makes when it takes a palette.
#pragma once

#include "section_layout.h"

#include <windows.h>

struct SectionCopy {
    HBITMAP image;
    SectionLayout layout;
};

// A new section of the same size, depth and row order as `image`, holding
// the same pixel bytes. At 1, 4 and 8 bits per pixel its colour table is made
// of the palette's entries. Throws BitmapError; nothing is left behind then.
SectionCopy CopySectionWithPalette(HBITMAP image, const SectionLayout &layout, HPALETTE palette);

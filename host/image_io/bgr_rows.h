// A row of any section as 8-bit colour, blue, green, red or red, green,
// blue: for writers of formats that hold none of the section's own narrower
// kinds.
#pragma once

#include "image_io/section_view.h"

// Row `y` of the picture (top first) as width x 3 bytes at `out`: palette
// indexes looked up, 16-bit and bit-field pixels widened, a 32-bit pixel's
// fourth byte dropped.
void ToBgrRow(const SectionView &view, int y, BYTE *out);

// The same row in the order PNG and TIFF hold it: red, green, blue.
void ToRgbRow(const SectionView &view, int y, BYTE *out);

// Row `y` of a 32-bit section as red, green, blue and alpha, width x 4 bytes.
void ToRgbaRow(const SectionView &view, int y, BYTE *out);

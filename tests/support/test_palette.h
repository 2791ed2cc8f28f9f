// Logical palettes for tests, made and read back through the system, and the
// colour tables they are compared with.
#pragma once

#include "win32/gdi_object.h"

#include <vector>

// A palette whose entries carry these colours (rgbReserved is not used) and `flags`.
PaletteObject MakeTestPalette(const std::vector<RGBQUAD> &colors, BYTE flags = 0);
// Every entry of a palette, as the system gives them back.
std::vector<PALETTEENTRY> PaletteEntriesOf(HPALETTE palette);

// Entry k is blue k, green 0, red 0.
std::vector<RGBQUAD> BlueRamp(int count);
// `count` entries that all differ from each other and from any ramp.
std::vector<RGBQUAD> DistinctColors(int count);

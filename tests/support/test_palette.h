// Logical palettes for tests, owned like every other handle in test code.
#pragma once

#include "gdi_object.h"

#include <windows.h>

#include <vector>

// A palette whose entries are these colours, in order.
PaletteObject MakeTestPalette(const std::vector<RGBQUAD> &colors);

// Colours that differ from entry to entry and from any grey ramp, so that a
// colour table taken from the palette is told apart from one that was kept.
std::vector<RGBQUAD> DistinctColors(int count);

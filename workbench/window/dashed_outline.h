// The selection's outline: four-pixel dashes of black and white, seen on
// any picture, the same at every zoom.
#pragma once

#include <windows.h>

// Around the pixels of `rect` (right and bottom exclusive), on its edge pixels.
void DrawDashedOutline(HDC dc, const RECT &rect);

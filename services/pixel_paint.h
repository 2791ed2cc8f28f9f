// The painting that more than one filter does to 24-bit pixels.
#pragma once

#include <windows.h>

#include <cstddef>

// `count` pixels of three bytes (blue, green, red) from `pixel` on: blue
// becomes 0 and red 255, green keeps its value. No other byte is touched.
void PaintPixelsRed(BYTE *pixel, size_t count);

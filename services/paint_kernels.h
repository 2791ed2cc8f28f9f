// The pixel loops that the painting filters share, written the fast way:
// SSE2 over whole 16-byte blocks, a plain loop for what is left.
#pragma once

#include <windows.h>

#include <cstddef>

// Paints `count` 24-bit pixels from `first` red: each pixel's blue byte
// becomes 0 and its red byte 255, its green byte keeps its value. Only the
// 3 x `count` bytes of those pixels are read and written.
void PaintPixelsRed(BYTE *first, size_t count);

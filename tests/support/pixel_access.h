// Pixels of any depth as plain numbers, and a test picture in which every
// pixel can be told from every other.
#pragma once

#include <windows.h>

#include <cstdint>

class TestSection;

// Packed pixels (1 and 4 bits) hold the leftmost pixel in the high bits of a
// byte; wider pixels are their bytes in memory order, little-endian.
uint32_t ReadPixel(const BYTE *row, int x, int bitsPerPixel);
// Changes only the pixel's own bits.
void WritePixel(BYTE *row, int x, int bitsPerPixel, uint32_t value);

// Pixel n of a coded picture: every byte of a wide pixel differs, so a
// reordered or half-copied pixel shows.
uint32_t PixelCode(uint32_t n, int bitsPerPixel);
// Gives the pixel at (x, y), y from the top, the code 1 + y * width + x.
void FillCoded(TestSection &image);

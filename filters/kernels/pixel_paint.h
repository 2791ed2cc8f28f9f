// The painting that more than one filter does to 24-bit pixels, written the
// fast way: SSE2 over whole 16-byte blocks, a plain loop for what is left.
#pragma once

#include <windows.h>

#include <cstddef>

// `count` pixels of three bytes (blue, green, red) from `first` on: blue
// becomes 0 and red 255, green keeps its value (a block is stored whole, so
// green is written back as it was). No byte outside those pixels is read or
// written.
void PaintPixelsRed(BYTE *first, size_t count);

// The same pixels painted the same way, from the last to the first. A pass
// that paints rows lying one below the other in memory (a bottom-up image
// from the top of the picture down) then reads one unbroken stream going
// down, which the processor's prefetchers follow; painted forward, every
// row would start a stream of its own, which makes a pass over whole rows
// about a fifth slower once the image is out of the cache.
void PaintPixelsRedFromEnd(BYTE *first, size_t count);

// Sets `count` bytes from `first` on to `value`, as memset does, in 16-byte
// stores: the first and last blocks unaligned (they may overlap the
// aligned ones), the rest aligned. The system's memset pays a call and its
// own checks for every row, which shows on rows that sit in the cache.
void FillBytes(BYTE *first, size_t count, BYTE value);

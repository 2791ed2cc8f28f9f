// The two ways colours travel between a logical palette and the colour
// table of a device-independent image. A palette entry carries flags and a
// table entry a reserved byte; neither crosses over.
#pragma once

#include <windows.h>

#include <cstdint>

// The largest colour table the library fills, and the most palette entries it reads.
constexpr uint32_t kMaxTableColors = 256;

// Copies the palette's first colours into `table`, at most `room` (up to
// 256) of them, and answers how many; 0 for a null palette or one that
// cannot be read, and the table is then left alone.
uint32_t ColorTableFromPalette(HPALETTE palette, RGBQUAD *table, uint32_t room);

// A logical palette of `count` entries (1 to 65,535) from a colour table,
// each entry flagged PC_NOCOLLAPSE; null when none could be made.
HPALETTE CreatePaletteFromColorTable(int32_t count, const RGBQUAD *table);

// The copy loop of a quarter turn to the left, written the fast way.
//
//   QuarterTurn turn = {sourceBits, sourceStride, width, height, bits, newBits, newStride};
//   for (uint32_t first = 0; first < height; first = end) {
//       end = TurnStripEnd(height, first);
//       ... report and query rows first to end - 1, stop at a cancel ...
//       TurnRowsLeft(turn, first, end);   // or up to the cancelled row
//   }
//
// Source row i, pixel j goes to destination row j, pixel height - 1 - i
// (memory rows, both images bottom-up). A plain loop over source rows walks
// the destination one stride per pixel, one cache line and often one page
// per pixel; here the work goes in tiles gathered in a buffer, so that both
// images are read and written in runs of whole cache lines.
#pragma once

#include "kernels/instruction_set.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct QuarterTurn {
    const BYTE *source;      // memory row 0 of the source
    size_t sourceStride;
    uint32_t width;          // source pixels per row: the destination's rows
    uint32_t height;         // source rows: the destination's pixels per row
    uint32_t bitsPerPixel;   // 1, 4, 8, 16, 24 or 32
    BYTE *destination;       // memory row 0 of the destination
    size_t destinationStride;
};

// Source rows per strip, a multiple of the tiles' rows (2048 of them at 1
// bit, 64 at 32): at 1 and 4 bits a whole strip fills whole destination
// bytes. A few strips make a large image: the copy of each visits every
// destination row once, and each visit costs its own page lookups.
constexpr uint32_t kTurnStripRows = 2048;

// Where the strip that begins at source row `first` ends. Strips are cut
// where height - row is a multiple of kTurnStripRows: in the destination
// they start on a byte and a cache-line grid, and only the first is short.
uint32_t TurnStripEnd(uint32_t height, uint32_t first);

// Copies source rows `first` to `end` - 1 into the destination, turned.
// Only those pixels are written: at 1 and 4 bits the other pixels that share
// a destination byte, and the padding bits, keep their value. Source padding
// is not read. Any range of rows works; strips as TurnStripEnd cuts them are
// the fast case. The tiles are gathered in some 200 KB from the heap: with
// none to be had, std::bad_alloc is thrown before anything is written.
// `instructions` picks the 24-bit kernel (the byte shuffle of SSSE3, or
// SSE2's masks and shifts); both write the same bytes.
void TurnRowsLeft(const QuarterTurn &turn, uint32_t first, uint32_t end,
                  InstructionSet instructions = BestInstructionSet());

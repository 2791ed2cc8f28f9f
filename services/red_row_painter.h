// Paints one span of each row red for a pass over an image's rows, one row
// after the other, at the speed of the memory the rows live in:
//
//   RedRowPainter painter;
//   for (int32_t row = 0; row < height; ++row)
//       painter.Paint(RowStart(row), width, ClipSigned(start, end, width));
//
// The painted bytes are those PaintPixelsRed paints; only the order of the
// reads and writes within a row differs. Where the next row lies is guessed
// from the last two, as rows of one image stand the same distance apart:
//
// - Whole rows that go down in memory (a bottom-up image from the top of
//   the picture) are painted from their ends: the pass then reads one
//   stream downward instead of starting a new one at every row (at 8192 x
//   8192, 14.3 ms against 16.6 ms).
// - Any other span is painted forward, and the first lines of the span one
//   row further on are asked for ahead. The spans of a rectangle do not join
//   up, and the processor's prefetcher follows a new stream only after some
//   misses; fetched ahead, the start of the next span is in the cache by the
//   time the row's callbacks are over (a tenth to a fifth off the middle
//   quarter).
#pragma once

#include "column_span.h"

#include <windows.h>

#include <cstdint>

class RedRowPainter {
public:
    // `span` lies inside the row of `width` pixels that starts at `row`.
    void Paint(BYTE *row, int32_t width, const ColumnSpan &span);

private:
    BYTE *previous_ = nullptr; // the row painted (or passed over) last
};

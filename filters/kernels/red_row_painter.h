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
// - Any other span is painted forward, and as it goes, the same part of the
//   next row is asked for a few lines at a time. The spans of a rectangle do
//   not join up, and the processor's prefetcher follows a new stream only
//   after some misses; asked for while this row is painted, the next span's
//   lines come in together and are in the cache by the time the row's
//   callbacks are over (the middle quarter of 2048 x 2048 from memory: 0.40
//   ms against 0.51 with only its first four lines asked for ahead).
#pragma once

#include "kelpo/column_span.h"

#include <windows.h>

#include <cstdint>

class RedRowPainter {
public:
    // `span` lies inside the row of `width` pixels that starts at `row`.
    void Paint(BYTE *row, int32_t width, const ColumnSpan &span);

private:
    BYTE *previous_ = nullptr; // the row painted (or passed over) last
};

#include "red_row_painter.h"

#include "pixel_paint.h"

#include <emmintrin.h>

#include <cstddef>

namespace {

// Lines of 64 bytes asked for ahead: enough for the prefetcher to take the
// stream over. Two do as well as four; eight or sixteen made the middle
// quarter about a tenth slower, so more is not better.
constexpr int kLinesAhead = 4;

// A prefetch is a hint that never faults, so a guess that falls outside
// the image (one row past the last) costs nothing but the hint. The address is
// made as a number: the guess need not point into any object.
void FetchAhead(const BYTE *from, ptrdiff_t distance)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(from) + uintptr_t(distance);
    for (int line = 0; line < kLinesAhead; ++line)
        _mm_prefetch(reinterpret_cast<const char *>(at + 64 * line), _MM_HINT_T0);
}

} // namespace

void RedRowPainter::Paint(BYTE *row, int32_t width, const ColumnSpan &span)
{
    const ptrdiff_t step = previous_ != nullptr ? row - previous_ : 0;
    previous_ = row;
    if (span.IsEmpty())
        return;
    BYTE *first = row + 3 * span.first;
    // Whole rows join up: each painted toward the next makes one stream.
    if (span.first == 0 && span.last == int64_t(width) - 1) {
        if (step < 0)
            PaintPixelsRedFromEnd(first, span.Count());
        else
            PaintPixelsRed(first, span.Count());
        return;
    }
    // Part of a row is a stream of its own, and so is the next row's part.
    if (step != 0)
        FetchAhead(first, step);
    PaintPixelsRed(first, span.Count());
}

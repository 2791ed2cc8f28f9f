#include "kernels/red_row_painter.h"

#include "kernels/pixel_paint.h"

#include <emmintrin.h>

#include <cstddef>

namespace {

// Pixels painted between two hints, and the lines of the next row's span
// asked for with each: 64 pixels are 192 bytes, three lines.
constexpr size_t kPixelsPerHint = 64;
constexpr int kLinesPerHint = 3;

// A prefetch is a hint that never faults, so a guess that falls outside
// the image (one row past the last) costs nothing but the hint. The address is
// made as a number: the guess need not point into any object.
void FetchLines(const BYTE *from, ptrdiff_t distance)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(from) + uintptr_t(distance);
    for (int line = 0; line < kLinesPerHint; ++line)
        _mm_prefetch(reinterpret_cast<const char *>(at + 64 * line), _MM_HINT_T0);
}

// Paints `count` pixels from `first` on and, as it goes, asks for the same
// bytes `step` further on, where the next row's span lies: the next span
// then arrives while this one is painted, all of its lines in flight
// together, instead of line by line once the painting reaches it.
void PaintFetchingNext(BYTE *first, size_t count, ptrdiff_t step)
{
    size_t done = 0;
    for (; done + kPixelsPerHint <= count; done += kPixelsPerHint) {
        FetchLines(first + 3 * done, step);
        PaintPixelsRed(first + 3 * done, kPixelsPerHint);
    }
    PaintPixelsRed(first + 3 * done, count - done);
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
        PaintFetchingNext(first, span.Count(), step);
    else
        PaintPixelsRed(first, span.Count());
}

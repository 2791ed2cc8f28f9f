// The row painter paints, row after row, exactly the pixels of each span
// red, whichever way the rows go in memory and whether the spans are whole
// rows, parts of rows or empty: the same bytes as the plain loop, and
// nothing outside the spans, padding and the memory around the image
// included.
#include "kernels/red_row_painter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kGuard = 64;

void PaintSpanPlainly(BYTE *row, const ColumnSpan &span)
{
    for (int64_t column = span.first; column <= span.last; ++column) {
        row[3 * column] = 0;
        row[3 * column + 2] = 255;
    }
}

enum class Spans { WholeRows, SameRectangle, Random };

const char *Name(Spans spans)
{
    return spans == Spans::WholeRows ? "whole rows" : spans == Spans::SameRectangle ? "a rectangle" : "random spans";
}

ColumnSpan SpanOf(Spans spans, int32_t width, std::mt19937 &random)
{
    if (spans == Spans::WholeRows)
        return {0, width - 1};
    if (spans == Spans::SameRectangle)
        return {width / 4, width / 4 + width / 2 - 1};
    // Empty ones (first beyond last) among them, and some whole rows.
    const int64_t first = random() % width;
    const int64_t last = random() % 5 == 0 ? first - 1 : random() % 4 == 0 ? width - 1 : random() % width;
    return {random() % 4 == 0 ? 0 : first, last};
}

struct Case {
    int32_t width;
    int32_t height;
    bool bottomUp; // picture row 0 is the last row in memory
    Spans spans;
};

TEST(RedRowPainter, PaintsEachSpanAsThePlainLoopDoes)
{
    const Case cases[] = {
        {1, 3, true, Spans::WholeRows},      {17, 5, true, Spans::WholeRows},
        {101, 9, true, Spans::WholeRows},    {101, 9, false, Spans::WholeRows},
        {33, 1, true, Spans::WholeRows},     {101, 9, true, Spans::SameRectangle},
        {101, 9, false, Spans::SameRectangle}, {250, 7, true, Spans::SameRectangle},
        {47, 40, true, Spans::Random},       {47, 40, false, Spans::Random},
        {250, 25, true, Spans::Random},
    };
    std::mt19937 random(21);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                     (c.bottomUp ? " bottom-up, " : " top-down, ") + Name(c.spans));
        const size_t stride = (3 * size_t(c.width) + 3) & ~size_t(3);
        std::vector<BYTE> painted(kGuard + stride * c.height + kGuard);
        for (BYTE &byte : painted)
            byte = static_cast<BYTE>(random());
        std::vector<BYTE> plain = painted;

        RedRowPainter painter;
        for (int32_t row = 0; row < c.height; ++row) {
            const size_t memoryRow = c.bottomUp ? size_t(c.height - 1 - row) : size_t(row);
            const size_t offset = kGuard + stride * memoryRow;
            const ColumnSpan span = SpanOf(c.spans, c.width, random);
            painter.Paint(painted.data() + offset, c.width, span);
            PaintSpanPlainly(plain.data() + offset, span);
        }
        for (size_t offset = 0; offset < painted.size(); ++offset)
            ASSERT_EQ(int(painted[offset]), int(plain[offset])) << "byte " << offset;
    }
}

} // namespace

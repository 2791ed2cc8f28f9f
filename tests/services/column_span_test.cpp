// The two readings of a span that reaches past its row.
#include "kelpo/column_span.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both ends are inclusive, so one column reads "7..7". An empty span has a single spelling, so the
// tables need not fix the numbers it holds.
std::string Text(const ColumnSpan &span)
{
    return span.IsEmpty() ? "nothing" : std::to_string(span.first) + ".." + std::to_string(span.last);
}

TEST(ColumnSpan, SignedAndUnsignedClipping)
{
    // In these cases the readings part only where start is negative and end is not. Read as
    // unsigned, -4 is 4294967292, far right of column 9, so nothing is left; the signed reading
    // raises it to 0 and keeps 0..3.
    const struct {
        const char *name;
        int32_t start, end, width;
        const char *signedSpan;
        const char *unsignedSpan;
    } cases[] = {
        {"inside", 2, 5, 10, "2..5", "2..5"},
        {"one column", 7, 7, 10, "7..7", "7..7"},
        {"whole row", 0, 9, 10, "0..9", "0..9"},
        {"start left of the row", -4, 3, 10, "0..3", "nothing"},
        {"end right of the row", 8, 20, 10, "8..9", "8..9"},
        {"start right of end", 9, 4, 10, "nothing", "nothing"},
        {"wholly right of the row", 12, 15, 10, "nothing", "nothing"},
        {"wholly left of the row", -5, -2, 10, "nothing", "nothing"},
        {"array form's empty answer", 1, 0, 10, "nothing", "nothing"},
        {"list form's empty answer", -1, -2, 10, "nothing", "nothing"},
        {"no columns", 0, -1, 0, "nothing", "nothing"},
        {"extreme numbers", INT32_MIN, INT32_MAX, 10, "0..9", "nothing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(ClipSigned(c.start, c.end, c.width)), c.signedSpan);
        EXPECT_EQ(Text(ClipUnsigned(c.start, c.end, c.width)), c.unsignedSpan);
    }
}

} // namespace

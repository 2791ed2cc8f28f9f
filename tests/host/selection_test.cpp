// kelhost's selection, in process: both forms carry the same points, and
// the plug-in's own services read the same span from either for every row.
#include "kelpo/row_range.h"
#include "run/selection.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

namespace {

// Takes the numbers as given, negative or past the image included. Nothing is clipped here, so the
// cases below reach Prepare with the raw rectangle.
SelectionRequest Rectangle(long x, long y, long width, long height)
{
    SelectionRequest request;
    request.kind = SelectionKind::Rectangle;
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
    return request;
}

SelectionRequest FromFile(SelectionKind kind, const std::string &path)
{
    SelectionRequest request;
    request.kind = kind;
    request.path = path;
    return request;
}

// Reads the forms of a selection that Prepare has already accepted. The tests keep that selection
// alive for as long as they use the context.
kelFilterContext FilledContext(const Selection &selection)
{
    FilterInputs inputs;
    inputs.selection = selection.forms();
    return FilterContextFor(inputs);
}

// The list holds exactly the array's points, in the array's order.
void ExpectListOverTheArray(const kelFilterContext &context)
{
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next check.
    ASSERT_NE(context.pointList, nullptr);
    const TList &list = *context.pointList;
    EXPECT_NE(list.methodTable, nullptr);
    // The loop below indexes the context's array by the list's count, so a list longer than the
    // array has to stop here.
    ASSERT_EQ(list.count, int32_t(context.pointCount));
    EXPECT_GE(list.capacity, list.count);
    // Compares addresses, not coordinates: a list of copied points with equal values would fail.
    for (int32_t i = 0; i < list.count; ++i)
        EXPECT_EQ(list.items[i], &context.points[i]) << "item " << i;
}

// Both ends are inclusive, and a start greater than the end means no column. A rectangle at x = 1
// with width 3 gives {1, 3}.
struct Span {
    int32_t start;
    int32_t end;
};

// Each row's span as the array form answers it, walking one cursor.
std::vector<Span> ArraySpans(const kelFilterContext &context, int32_t width, int32_t height)
{
    std::vector<Span> spans(height);
    // Declared outside the loop, so each row's call starts from what the row before left in it.
    // The rows are therefore asked for in rising order from 0.
    uint32_t cursor = 0;
    for (int32_t row = 0; row < height; ++row)
        GetRowRange(&context, width, row, cursor, spans[row].start, spans[row].end);
    return spans;
}

// Both forms select the same columns of every row: the same span, or
// nothing in both (their empty answers differ on purpose).
void ExpectFormsAgree(const kelFilterContext &context, int32_t width, int32_t height,
                      const std::vector<Span> &expected)
{
    const std::vector<Span> array = ArraySpans(context, width, height);
    for (int32_t row = 0; row < height; ++row) {
        // Zeroed, this span reads as column 0 selected, so a call that left it untouched would
        // fail on a row expected to be empty.
        Span list = {};
        GetListRowRange(&context, width, row, list.start, list.end);
        // Emptiness is judged by the order of the ends, not by their values, because an empty row
        // may come back as different numbers from each form.
        const bool expectEmpty = expected[row].start > expected[row].end;
        if (expectEmpty) {
            EXPECT_GT(array[row].start, array[row].end) << "array form, row " << row;
            EXPECT_GT(list.start, list.end) << "list form, row " << row;
            continue;
        }
        EXPECT_EQ(array[row].start, expected[row].start) << "array form, row " << row;
        EXPECT_EQ(array[row].end, expected[row].end) << "array form, row " << row;
        EXPECT_EQ(list.start, expected[row].start) << "list form, row " << row;
        EXPECT_EQ(list.end, expected[row].end) << "list form, row " << row;
    }
}

// Stands for any empty span. {0, 0} would not do, since it selects column 0.
constexpr Span kNothing = {1, 0};

// Having no selection is a success, and shows as a count of zero with both pointers null rather
// than as a list without items.
TEST(HostSelection, NoSelectionLeavesBothFormsEmpty)
{
    TestSection image(4, 3, 8, GreyRamp(256));
    Selection selection;
    std::string error;
    ASSERT_TRUE(selection.Prepare(SelectionRequest(), image.handle(), error)) << error;
    const kelFilterContext context = FilledContext(selection);
    EXPECT_EQ(context.pointCount, 0u);
    EXPECT_EQ(context.points, nullptr);
    EXPECT_EQ(context.pointList, nullptr);
}

TEST(HostSelection, RectangleIsClippedToTheImageInBothForms)
{
    // The image has columns 0 to 5 and rows 0 to 3. The rectangle at (-2, -5) of 4 x 6 covers
    // columns -2 to 1 and rows -5 to 0, which leaves columns 0 to 1 of row 0. In the last case x
    // plus width exceeds a 32-bit integer, and the end must still be clipped to 5 instead of
    // wrapping.
    const struct {
        const char *name;
        SelectionRequest request;
        std::vector<Span> expected; // per row of a 6 x 4 image
    } cases[] = {
        {"inside", Rectangle(1, 1, 3, 2), {kNothing, {1, 3}, {1, 3}, kNothing}},
        {"one pixel", Rectangle(5, 3, 1, 1), {kNothing, kNothing, kNothing, {5, 5}}},
        {"over the top left corner", Rectangle(-2, -5, 4, 6), {{0, 1}, kNothing, kNothing, kNothing}},
        {"over the bottom right corner", Rectangle(4, 2, 100, 100), {kNothing, kNothing, {4, 5}, {4, 5}}},
        {"larger than the image", Rectangle(-1, -1, 8, 6), {{0, 5}, {0, 5}, {0, 5}, {0, 5}}},
        {"reaching past the 32-bit range", Rectangle(2, 3, 0x7FFFFFFF, 0x7FFFFFFF),
         {kNothing, kNothing, kNothing, {2, 5}}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(6, 4, 8, GreyRamp(256));
        Selection selection;
        std::string error;
        ASSERT_TRUE(selection.Prepare(test.request, image.handle(), error)) << error;
        const kelFilterContext context = FilledContext(selection);
        ExpectListOverTheArray(context);
        ExpectFormsAgree(context, 6, 4, test.expected);
        // First and last column of each selected row, rows rising.
        for (size_t i = 0; i + 1 < selection.points().size(); i += 2) {
            EXPECT_EQ(selection.points()[i].y, selection.points()[i + 1].y);
            // The first pair has no predecessor, and i - 1 would wrap around. For later pairs, i -
            // 1 is the last point of the pair before, so the strict comparison also rejects two
            // pairs on one row.
            if (i >= 2) {
                EXPECT_GT(selection.points()[i].y, selection.points()[i - 1].y);
            }
        }
    }
}

// Each rectangle misses by a single pixel: column 6 and row 4 are one past the last, and x = -3
// with width 3 ends at column -1.
TEST(HostSelection, RectangleOutsideTheImageIsRefused)
{
    TestSection image(6, 4, 8, GreyRamp(256));
    for (const SelectionRequest &request : {Rectangle(6, 0, 2, 2), Rectangle(0, 4, 2, 2), Rectangle(-3, 0, 3, 4)}) {
        Selection selection;
        std::string error;
        EXPECT_FALSE(selection.Prepare(request, image.handle(), error));
        EXPECT_NE(error.find("lies outside the 6 x 4 image"), std::string::npos) << error;
    }
}

// The mask's shape, in any depth: each row from its first to its last
// non-black pixel, holes included; all-black rows select nothing.
TEST(HostSelection, MaskGivesEachRowsOuterNonBlackPixelsInBothForms)
{
    const char *shape[] = {
        ".......",
        "..#.#..",
        "#......",
        ".......",
        "...####",
    };
    const std::vector<Span> expected = {kNothing, {2, 4}, {0, 0}, kNothing, {3, 6}};
    // Index 0 is black and index 1 white, so in the 1-bit mask a set bit is a selected pixel.
    const std::vector<RGBQUAD> blackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    for (int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        ScratchDir scratch;
        TestSection mask(7, 5, bits, bits == 1 ? blackWhite : bits == 8 ? GreyRamp(256) : std::vector<RGBQUAD>());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool on = shape[y][x] == '#';
                if (bits == 1) {
                    BYTE &byte = mask.pictureRow(y)[x / 8];
                    // The leftmost pixel is the highest bit: x = 2 gives 0x20 and x = 4 gives
                    // 0x08, so row 1 becomes 0x28. Bits for the other pixels are kept.
                    byte = BYTE(on ? byte | (0x80 >> (x % 8)) : byte & ~(0x80 >> (x % 8)));
                } else if (bits == 8) {
                    *mask.pixel(x, y) = on ? 1 : 0; // the darkest grey that is not black
                } else {
                    // One channel at 1 is enough to be non-black, so a mask reader with a
                    // brightness threshold would fail here.
                    WriteBgr(mask.pixel(x, y), on ? Bgr{0, 0, 1} : Bgr{0, 0, 0});
                }
            }
        WriteImageFile(scratch.path("mask.bmp"), mask);

        TestSection image(7, 5, 8, GreyRamp(256));
        Selection selection;
        std::string error;
        ASSERT_TRUE(selection.Prepare(FromFile(SelectionKind::Mask, scratch.path("mask.bmp")), image.handle(), error))
            << error;
        const kelFilterContext context = FilledContext(selection);
        // Three rows are selected, with two points each. Row 2 counts twice although its first and
        // last pixel are the same.
        EXPECT_EQ(context.pointCount, 6u);
        ExpectListOverTheArray(context);
        ExpectFormsAgree(context, 7, 5, expected);
    }
}

// Passed on exactly as written: no sorting, no clipping, no pairing.
TEST(HostSelection, PointsFileIsPassedAsItStands)
{
    ScratchDir scratch;
    // Mixes padding spaces, a blank line, a CRLF ending and both 32-bit limits. Only (0, 1) lies
    // inside the 4 x 2 image, the rows do not rise, and five points leave one without a partner,
    // so clipping, sorting or pairing would show.
    WriteTextFile(scratch.path("points.txt"), "1 3\n  4 3  \n\n0 1\r\n-7 2147483647\n9 -2147483648\n");
    TestSection image(4, 2, 8, GreyRamp(256));
    Selection selection;
    std::string error;
    ASSERT_TRUE(selection.Prepare(FromFile(SelectionKind::Points, scratch.path("points.txt")), image.handle(), error))
        << error;
    const kelFilterContext context = FilledContext(selection);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {1, 3}, {4, 3}, {0, 1}, {-7, INT32_MAX}, {9, INT32_MIN}};
    ASSERT_EQ(context.pointCount, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(context.points[i].x, expected[i].first) << "point " << i;
        EXPECT_EQ(context.points[i].y, expected[i].second) << "point " << i;
    }
    ExpectListOverTheArray(context);
}

// An empty or blank file is refused: as an empty point array the filter
// would read it as "everything".
TEST(HostSelection, EmptyPointsFileIsRefused)
{
    ScratchDir scratch;
    // The file exists and holds bytes, so the refusal has to come from finding no points in it,
    // which the message check confirms.
    WriteTextFile(scratch.path("empty.txt"), "\n  \n");
    TestSection image(4, 2, 8, GreyRamp(256));
    Selection selection;
    std::string error;
    EXPECT_FALSE(selection.Prepare(FromFile(SelectionKind::Points, scratch.path("empty.txt")), image.handle(), error));
    EXPECT_NE(error.find("has no points"), std::string::npos) << error;
}

} // namespace

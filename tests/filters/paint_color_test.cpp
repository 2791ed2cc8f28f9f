// "EXMPL_RAINT_COLOR" through the DLL: the selected columns of each row of an
// 8-bit image take the low byte of parameter 0 (255 by default); every row
// is reported and then queried for a cancel, before it is painted.
#include "tests/support/byte_compare.h"
#include "tests/support/callback_recorder.h"
#include "tests/support/context_builder.h"
#include "tests/support/guarded_array.h"
#include "tests/support/painted_columns.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"
#include "win32/gdi_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

const char kReportText[] = "painting in White";

int32_t RunPaintColor(ContextBuilder &builder)
{
    return FilterById("EXMPL_RAINT_COLOR")(builder.get());
}

// Compares every byte of the image, the row padding and the guard tail with
// the snapshot taken before the run: only the listed columns may differ,
// and they must hold `index`.
void ExpectOnlyPainted(const TestSection &image, const std::vector<BYTE> &before, const std::vector<Columns> &rows,
                       BYTE index)
{
    ASSERT_EQ(rows.size(), size_t(image.height()));
    const std::vector<BYTE> after = image.Snapshot();
    for (size_t offset = 0; offset < after.size(); ++offset) {
        const size_t memoryRow = offset / image.stride();
        const int column = int(offset % image.stride());
        BYTE expected = before[offset];
        if (memoryRow < size_t(image.height()) && column < image.width()) {
            const Columns painted = rows[image.height() - 1 - memoryRow];
            if (painted.first <= column && column <= painted.last)
                expected = index;
        }
        ASSERT_EQ(after[offset], expected) << "byte " << column << " of memory row " << memoryRow;
    }
}

kelParam IntParam(int32_t value)
{
    return {1000, KEL_PARAM_TYPE_INT32, 1, "Color Value:", value, 0, 255};
}

// Widths 1 and 5 give rows with padding (strides 4 and 8), width 8 none.
TEST(PaintColor, NoSelectionNoParametersPaintsEveryPixel255)
{
    for (int width : {1, 5, 8}) {
        SCOPED_TRACE(width);
        TestSection image(width, 3, 8, GreyRamp(256));
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        const std::vector<RGBQUAD> colors = ColorTableOf(image.handle());
        ContextBuilder builder;
        builder.Image(image.handle());
        const kelFilterContext copy = builder.context();

        EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
        ExpectOnlyPainted(image, before, AllRows(3, {0, width - 1}), 255);
        EXPECT_TRUE(SameContext(builder.context(), copy)) << "a context field was written";
        EXPECT_TRUE(SameColors(ColorTableOf(image.handle()), colors));
    }
}

TEST(PaintColor, PaintsTheLowByteOfParameterZero)
{
    const kelParam p300 = IntParam(300), p0 = IntParam(0), pMinus1 = IntParam(-1), p519 = IntParam(512 + 7);
    const kelParam pair[] = {IntParam(77), IntParam(99)};
    kelParam text = IntParam(9);
    text.type = 2;
    kelParam empty = IntParam(9);
    empty.count = 0;
    const kelParamBlock b300 = {1, 1, &p300, nullptr, nullptr, 0}, b0 = {1, 1, &p0, nullptr, nullptr, 0},
                        bMinus1 = {1, 1, &pMinus1, nullptr, nullptr, 0}, b519 = {1, 1, &p519, nullptr, nullptr, 0},
                        bPair = {1, 2, pair, nullptr, nullptr, 0}, bText = {1, 1, &text, nullptr, nullptr, 0},
                        bEmpty = {1, 1, &empty, nullptr, nullptr, 0}, bNoParams = {1, 1, nullptr, nullptr, nullptr, 0};
    const struct {
        const char *name;
        const kelParamBlock *block;
        BYTE expected;
    } cases[] = {
        {"no block", nullptr, 255},
        {"the plug-in's own block", Plugin().filterHeader(kPaintColor).paramBlock, 255},
        {"300 paints its low byte", &b300, 44},
        {"0", &b0, 0},
        {"-1", &bMinus1, 255},
        {"519", &b519, 7},
        {"two parameters: the first counts", &bPair, 77},
        {"not an integer: the default", &bText, 255},
        {"no values: the default", &bEmpty, 255},
        {"no descriptors: the default", &bNoParams, 255},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(5, 2, 8, GreyRamp(256));
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        ContextBuilder builder;
        builder.Image(image.handle()).Params(test.block);

        EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
        ExpectOnlyPainted(image, before, AllRows(2, {0, 4}), test.expected);
    }
}

struct SelectionCase {
    const char *name;
    std::vector<kelPoint> points;
    std::vector<Columns> painted; // per picture row of a 8 x 3 image
};

// The spans are compared as unsigned numbers and cut at the row's end.
TEST(PaintColor, PaintsOnlyTheSelectedSpans)
{
    const SelectionCase cases[] = {
        {"row 0 only, x 2 and 5", {{2, 0}, {5, 0}}, {{2, 5}, kNone, kNone}},
        {"rows 0 and 2, row 1 has no points", {{1, 0}, {3, 0}, {0, 2}, {7, 2}}, {{1, 3}, kNone, {0, 7}}},
        {"a group of one point", {{4, 1}}, {kNone, {4, 4}, kNone}},
        {"points between first and last passed over", {{1, 1}, {6, 1}, {3, 1}}, {kNone, {1, 3}, kNone}},
        {"first right of last paints nothing", {{5, 0}, {2, 0}}, {kNone, kNone, kNone}},
        {"points below the picture paint nothing", {{0, 5}, {7, 5}}, {kNone, kNone, kNone}},
        {"-4 to 3: a negative start lies beyond the end", {{-4, 1}, {3, 1}}, {kNone, kNone, kNone}},
        {"6 to 18 is cut at the last column", {{6, 1}, {18, 1}}, {kNone, {6, 7}, kNone}},
        {"3 to -1: a negative end reaches past the row", {{3, 2}, {-1, 2}}, {kNone, kNone, {3, 7}}},
        {"wholly beyond the row", {{9, 0}, {12, 0}}, {kNone, kNone, kNone}},
        {"starting at the width", {{8, 0}, {8, 0}}, {kNone, kNone, kNone}},
    };
    for (const SelectionCase &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(8, 3, 8, GreyRamp(256));
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        ContextBuilder builder;
        builder.Image(image.handle()).Points(test.points);

        EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
        ExpectOnlyPainted(image, before, test.painted, 255);
    }
}

// Picture row 0 is the last row in memory: the section is bottom-up.
TEST(PaintColor, PictureRowZeroIsTheLastRowInMemory)
{
    TestSection image(8, 3, 8, GreyRamp(256));
    FillDistinct(image);
    ContextBuilder builder;
    builder.Image(image.handle()).Points({{2, 0}, {5, 0}});

    EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
    const BYTE *lastInMemory = image.memoryRow(2);
    const BYTE expected[8] = {lastInMemory[0], lastInMemory[1], 255, 255, 255, 255, lastInMemory[6], lastInMemory[7]};
    EXPECT_TRUE(SameBytes(lastInMemory, expected, 8));
    EXPECT_EQ(image.memoryRow(0)[2], BYTE(1 + 2 + 20 * 2));
}

// The filter reads the array form only: a list alone is no selection.
TEST(PaintColor, IgnoresTheListForm)
{
    TestSection image(4, 2, 8, GreyRamp(256));
    FillDistinct(image);
    const std::vector<BYTE> before = image.Snapshot();
    ContextBuilder builder;
    builder.Image(image.handle()).List({{1, 0}, {2, 0}});

    EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
    ExpectOnlyPainted(image, before, AllRows(2, {0, 3}), 255);
}

TEST(PaintColor, ReportsEveryRowThenAsksOnce)
{
    for (bool withSelection : {false, true}) {
        SCOPED_TRACE(withSelection ? "a selection in row 1 only" : "no selection");
        TestSection image(5, 3, 8, GreyRamp(256));
        CallbackRecorder recorder;
        ContextBuilder builder;
        builder.Image(image.handle()).Callbacks();
        if (withSelection)
            builder.Points({{0, 1}, {2, 1}});

        EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
        EXPECT_EQ(recorder.Sequence(), ExpectedRowSequence(3, kReportText));
    }
}

// The first `count` report-and-query pairs of a run over `total` rows.
std::string FirstReports(int count, int total)
{
    std::string line;
    for (int row = 0; row < count; ++row)
        line += (row ? " P" : "P") + std::to_string(row) + "/" + std::to_string(total) + ":" + kReportText + " C";
    return line;
}

// A cancel answer of exactly 1 stops before the row of that report; any
// other answer lets the filter go on.
TEST(PaintColor, StopsOnlyOnACancelAnswerOfOne)
{
    const struct {
        const char *name;
        int32_t answer;
        int fromQuery;
        int rowsPainted;
    } cases[] = {
        {"1 at the first query", 1, 1, 0},
        {"1 at the second query", 1, 2, 1},
        {"1 at the last query", 1, 3, 2},
        {"always 2", 2, 1, 3},
        {"always -1", -1, 1, 3},
        {"always 0", 0, 1, 3},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(5, 3, 8, GreyRamp(256));
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        CallbackRecorder recorder;
        recorder.AnswerCancel(test.answer, test.fromQuery);
        ContextBuilder builder;
        builder.Image(image.handle()).Callbacks();

        EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
        const int rowsAsked = test.rowsPainted < 3 ? test.rowsPainted + 1 : 3;
        EXPECT_EQ(recorder.Sequence(), FirstReports(rowsAsked, 3));
        std::vector<Columns> painted = AllRows(3, kNone);
        for (int row = 0; row < test.rowsPainted; ++row)
            painted[row] = {0, 4};
        ExpectOnlyPainted(image, before, painted, 255);
    }
}

// Rows `0` to `painted - 1` of the picture hold `index` over `columns`, every
// other byte (padding, the guard tail) is as it was: row by row, for pictures
// too large to compare byte by byte with a message each.
void ExpectRowsPainted(const TestSection &image, const std::vector<BYTE> &before, int painted, Columns columns,
                       BYTE index)
{
    std::vector<BYTE> expected = before;
    for (int row = 0; row < painted; ++row) {
        const size_t start = size_t(image.height() - 1 - row) * image.stride();
        std::fill(expected.begin() + start + columns.first, expected.begin() + start + columns.last + 1, index);
    }
    const std::vector<BYTE> after = image.Snapshot();
    for (size_t start = 0; start < after.size(); start += image.stride()) {
        const size_t bytes = std::min(image.stride(), after.size() - start);
        ASSERT_EQ(std::memcmp(&after[start], &expected[start], bytes), 0)
            << "memory row " << start / image.stride() << " differs (" << painted << " rows painted)";
    }
}

// The rows go a strip at a time, every row reported and queried before any
// of its strip is painted, then the strip's rows before a stop. A stop at
// any row, in the first strip, on a strip's edge or in the last, leaves
// exactly the rows before it painted, with stores through the cache (a
// small picture) and past it (one larger than FillStoresFor's size), the
// whole rows and a rectangle whose spans start and end inside cache lines.
TEST(PaintColor, AStopAtAnyRowLeavesExactlyTheRowsBeforeItInEveryStrip)
{
    std::mt19937 random(8);
    const struct {
        const char *name;
        int width, height;
    } pictures[] = {{"small", 9, 700}, {"past the cache", 4200, 4100}};
    for (const auto &picture : pictures) {
        const int h = picture.height;
        std::vector<int> stops = {0, 1, 255, 256, 257, 512, h - 1, h};
        for (int k = 0; k < 3; ++k)
            stops.push_back(int(random() % uint32_t(h + 1)));
        TestSection image(picture.width, h, 8, GreyRamp(256));
        FillDistinct(image);
        for (bool rectangle : {false, true}) {
            const Columns columns = rectangle ? Columns{3, picture.width - 2} : Columns{0, picture.width - 1};
            std::vector<kelPoint> points;
            for (int row = 0; rectangle && row < h; ++row) {
                points.push_back({columns.first, row});
                points.push_back({columns.last, row});
            }
            for (int stop : stops) {
                SCOPED_TRACE(std::string(picture.name) + (rectangle ? ", a rectangle" : ", whole rows") +
                             ", stopped at row " + std::to_string(stop));
                FillDistinct(image);
                const std::vector<BYTE> before = image.Snapshot();
                CallbackRecorder recorder;
                if (stop < h)
                    recorder.AnswerCancel(1, stop + 1);
                ContextBuilder builder;
                builder.Image(image.handle()).Callbacks().Points(points);

                EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
                EXPECT_EQ(recorder.events().size(), 2 * size_t(std::min(stop + 1, h)));
                ExpectRowsPainted(image, before, stop, columns, 255);
            }
        }
    }
}

// An image of another depth is nothing to do: result 0, not a byte changed,
// no report. The parameter block and the points lie on an inaccessible page,
// so reading either would crash the test.
TEST(PaintColor, LeavesOtherDepthsUntouchedWithoutReadingParametersOrSelection)
{
    const GuardedArray<kelParamBlock> noBlock({});
    const GuardedArray<kelPoint> noPoints({});
    for (int bits : {1, 4, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        TestSection image(7, 3, bits, bits <= 8 ? GreyRamp(1 << bits) : std::vector<RGBQUAD>());
        const std::vector<BYTE> before = image.Snapshot();
        CallbackRecorder recorder;
        ContextBuilder builder;
        builder.Image(image.handle()).Callbacks().Params(noBlock.data());
        builder.context().points = noPoints.data();
        builder.context().pointCount = 3;
        const kelFilterContext copy = builder.context();

        EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
        EXPECT_EQ(image.Snapshot(), before);
        EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
        EXPECT_TRUE(SameContext(builder.context(), copy));
        EXPECT_TRUE(IsLiveGdiObject(image.handle()));
    }
}

// The runtime makes no image without rows. What a host can hand over
// instead (no image at all, or the runtime's stand-in) is not an 8-bit
// image: result 0 and no report.
TEST(PaintColor, NoImageOfZeroRowsExistsAndItsStandInsAreNothingToDo)
{
    BitmapObject stock = ZeroRowStandIn(8);

    for (HBITMAP handle : {HBITMAP(nullptr), stock.get()}) {
        SCOPED_TRACE(handle == nullptr ? "no image" : "the stock bitmap");
        CallbackRecorder recorder;
        ContextBuilder builder;
        builder.Image(handle).Callbacks();
        EXPECT_EQ(RunPaintColor(builder), KEL_RESULT_DONE);
        EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
        EXPECT_EQ(builder.context().image, handle);
    }
}

} // namespace

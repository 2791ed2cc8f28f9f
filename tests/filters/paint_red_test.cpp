// "EXMPL_RAINT_RED" through the DLL: blue to 0, red to 255, green kept, in
// every pixel of a 24-bit image and nowhere else.
#include "tests/support/byte_compare.h"
#include "tests/support/callback_recorder.h"
#include "tests/support/context_builder.h"
#include "tests/support/painted_columns.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs the filter in the test process on small in-memory images and compares pixels or raw bytes
// afterwards. Each test wraps an image handle in a context, passes that context through this
// helper, then reads the same image again, since the filter works in place. Tests that compare
// whole buffers take their snapshot before the run, because the original bytes are gone
// afterwards.
int32_t RunPaintRed(ContextBuilder &builder)
{
    return FilterById("EXMPL_RAINT_RED")(builder.get());
}

TEST(PaintRed, PaintsBlueToZeroAndRedToFullKeepingGreen)
{
    TestSection image(2, 1, 24);
    WriteBgr(image.pixel(0, 0), {10, 20, 30});
    // A black pixel shows that red is set to 255 outright, not scaled from its old value.
    WriteBgr(image.pixel(1, 0), {0, 0, 0});
    ContextBuilder builder;
    builder.Image(image.handle());

    EXPECT_EQ(RunPaintRed(builder), KEL_RESULT_DONE);
    EXPECT_EQ(ReadBgr(image.pixel(0, 0)), (Bgr{0, 20, 255}));
    EXPECT_EQ(ReadBgr(image.pixel(1, 0)), (Bgr{0, 0, 255}));
    EXPECT_EQ(builder.context().image, image.handle());
}

// Widths 1 and 5 have a stride with padding (4 and 16 bytes); the padding
// and the bytes after the last row keep the sentinel.
TEST(PaintRed, PaintsEveryPixelAndNoPaddingOrTrailingByte)
{
    for (int width : {1, 5}) {
        SCOPED_TRACE(width);
        TestSection image(width, 3, 24);
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        ContextBuilder builder;
        builder.Image(image.handle());

        ASSERT_EQ(RunPaintRed(builder), KEL_RESULT_DONE);
        const std::vector<BYTE> after = image.Snapshot();
        for (size_t offset = 0; offset < after.size(); ++offset) {
            const size_t row = offset / image.stride();
            const size_t column = offset % image.stride();
            // At width 5 a row has 15 pixel bytes and 1 of padding. At width 1 the padding byte in
            // column 3 also satisfies column % 3 == 0, so the modulo tests below need this guard.
            const bool inPixel = row < size_t(image.height()) && column < size_t(3 * width);
            BYTE expected = before[offset];
            if (inPixel && column % 3 == 0)
                expected = 0;
            if (inPixel && column % 3 == 2)
                expected = 255;
            ASSERT_EQ(after[offset], expected) << "byte " << column << " of memory row " << row;
        }
    }
}

TEST(PaintRed, LeavesOtherDepthsUntouched)
{
    for (int bits : {1, 4, 8, 16, 32}) {
        SCOPED_TRACE(bits);
        // Depths up to 8 bits get a grey table of 2, 16 or 256 entries; 16 and 32 bits get an
        // empty one.
        TestSection image(7, 3, bits, bits <= 8 ? GreyRamp(1 << bits) : std::vector<RGBQUAD>());
        const std::vector<BYTE> before = image.Snapshot();
        ContextBuilder builder;
        builder.Image(image.handle());

        EXPECT_EQ(RunPaintRed(builder), KEL_RESULT_DONE);
        EXPECT_EQ(image.Snapshot(), before);
    }
}

TEST(PaintRed, IgnoresSelectionAndNeverCallsBack)
{
    TestSection image(4, 2, 24);
    FillDistinct(image);
    CallbackRecorder recorder;
    recorder.AnswerCancel(1);
    ContextBuilder builder;
    // Both points name pixel (1, 0) and the list names (2, 1), yet the loops below expect all
    // eight pixels painted.
    builder.Image(image.handle()).Callbacks().Points({{1, 0}, {1, 0}}).List({{2, 1}});
    // Copied by value before the run, so a field changed by the filter shows up as a difference.
    const kelFilterContext copy = builder.context();

    EXPECT_EQ(RunPaintRed(builder), KEL_RESULT_DONE);
    EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
    EXPECT_TRUE(SameContext(builder.context(), copy));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const Bgr pixel = ReadBgr(image.pixel(x, y));
            EXPECT_EQ(pixel.blue, 0) << x << "," << y;
            EXPECT_EQ(pixel.red, 255) << x << "," << y;
        }
}

} // namespace

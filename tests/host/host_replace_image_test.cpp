// kelhost run with the filters that replace the image: what the host writes
// is the new image the filter left in the context, at its own depth and size.
#include "tests/support/byte_compare.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/pixel_access.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_palette.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ProcessResult RunFilterOnFile(const ScratchDir &scratch, const char *filter, std::vector<std::string> options = {})
{
    return RunFilterInHost(filter, scratch.path("in.bmp"), scratch.path("out.bmp"), options);
}

// A 16-bit image is made with room for 65,536 colours in its header; the
// host must still be able to write what comes back.
TEST(HostRotate, WritesTheTurnedPictureAtEveryDepth)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        ScratchDir scratch;
        const std::vector<RGBQUAD> table = bits <= 8 ? DistinctColors(1 << bits) : std::vector<RGBQUAD>();
        TestSection image(9, 7, bits, table);
        FillCoded(image);
        WriteImageFile(scratch.path("in.bmp"), image);

        const ProcessResult result = RunFilterOnFile(scratch, "EXMPL_ROT_90_DEG");
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        ImageFile out;
        ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
        EXPECT_EQ(out.width(), 7);
        EXPECT_EQ(out.height(), 9);
        ASSERT_EQ(out.header.biBitCount, bits);
        // The host's palette, made from the file's colours, gives the new table.
        ASSERT_EQ(out.colors.size(), table.size());
        EXPECT_TRUE(SameColors(out.colors, table));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(ReadPixel(out.pictureRow(8 - x), y, bits), PixelCode(1 + y * 9 + x, bits))
                    << "source pixel " << x << "," << y;
    }
}

// Stopped at the second query: only the source's bottom row was copied, into
// the new picture's rightmost column; asked to keep it, the host writes that.
TEST(HostRotate, KeepsTheNewImageOfACancelWhenAsked)
{
    ScratchDir scratch;
    TestSection image(4, 3, 24);
    FillCoded(image);
    WriteImageFile(scratch.path("in.bmp"), image);

    const ProcessResult result =
        RunFilterOnFile(scratch, "EXMPL_ROT_90_DEG", {"--cancel-after", "2", "--keep-partial"});
    EXPECT_EQ(result.exitCode, 5u) << result.err;
    EXPECT_NE(result.err.find("cancelled at row 1 of 3; kept what the filter left in"), std::string::npos)
        << result.err;
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
    ASSERT_EQ(out.width(), 3);
    ASSERT_EQ(out.height(), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ReadPixel(out.pictureRow(3 - x), y, 24), y == 2 ? PixelCode(1 + y * 4 + x, 24) : 0u)
                << "source pixel " << x << "," << y;
}

TEST(HostNewImage, ShowsTheNameAndWritesTheBlueRamp)
{
    ScratchDir scratch;
    TestSection image(5, 3, 24);
    WriteImageFile(scratch.path("in.bmp"), image);

    const ProcessResult result = RunFilterOnFile(scratch, "EXMPL_NEW_PAL_IMG");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.out, "[File Name] " + scratch.path("in.bmp") + "\n");
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
    EXPECT_EQ(out.width(), 256);
    EXPECT_EQ(out.height(), 256);
    ASSERT_EQ(out.header.biBitCount, 8);
    const std::vector<RGBQUAD> ramp = BlueRamp(256);
    ASSERT_EQ(out.colors.size(), 256u);
    EXPECT_TRUE(SameColors(out.colors, ramp));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(out.pictureRow(y)[x], 255 - y) << x << "," << y << ": the top row is full blue";
}

} // namespace

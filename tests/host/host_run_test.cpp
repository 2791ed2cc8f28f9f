// kelhost run, end to end: an image the test makes goes through the real DLL
// in a separate host process and comes back as a file.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

namespace {

// A 24-bit picture 5 x 3 whose pixels all differ.
void MakeColourImage(const std::string &path)
{
    TestSection image(5, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            WriteBgr(image.pixel(x, y), {BYTE(40 * x), BYTE(50 * y + x), BYTE(9 + x + y)});
    WriteImageFile(path, image);
}

// Both spellings must pick the same filter: its id, and its position in the plug-in, 0. Each goes
// from disk through kelhost and back to disk.
TEST(HostRun, PaintsRedByIdOrIndexAndWritesTheResult)
{
    for (const char *filter : {"EXMPL_RAINT_RED", "0"}) {
        SCOPED_TRACE(filter);
        // A new folder for each pass, so the second cannot mistake the first one's out.bmp for its
        // own.
        ScratchDir scratch;
        MakeColourImage(scratch.path("in.bmp"));
        const ProcessResult result =
            RunHost({"run", PluginPath(), filter, scratch.path("in.bmp"), "-o", scratch.path("out.bmp")});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        ImageFile out;
        ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
        EXPECT_EQ(out.width(), 5);
        EXPECT_EQ(out.height(), 3);
        EXPECT_EQ(out.header.biBitCount, 24);
        // Blue goes to 0 and red to 255 while green keeps what MakeColourImage wrote: pixel 4,2
        // goes in as 160, 104, 15 and must come out as 0, 104, 255.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(ReadBgr(out.pixel(x, y)), (Bgr{0, BYTE(50 * y + x), 255})) << x << "," << y;
    }
}

// The same filter must leave indexed pixels alone and still end with status 0: depth, colour table
// and every index are compared with what went in.
TEST(HostRun, KeepsAPalettedImageAsItCame)
{
    ScratchDir scratch;
    TestSection image(6, 2, 8, GreyRamp(256));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            *image.pixel(x, y) = BYTE(10 * x + y);
    WriteImageFile(scratch.path("in.bmp"), image);

    const ProcessResult result =
        RunHost({"run", PluginPath(), "EXMPL_RAINT_RED", scratch.path("in.bmp"), "-o", scratch.path("out.bmp")});
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
    EXPECT_EQ(out.header.biBitCount, 8);
    ASSERT_EQ(out.colors.size(), 256u);
    // In the grey ramp entry 77 is level 77, so a table that was lost or shifted shows here.
    EXPECT_EQ(out.colors[77].rgbGreen, 77);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(*out.pixel(x, y), BYTE(10 * x + y));
}

} // namespace

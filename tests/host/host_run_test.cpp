// kelhost run, end to end: an image the test makes goes through the real DLL
// in a separate host process and comes back as a file.
#include "host_process.h"
#include "image_file.h"
#include "plugin_under_test.h"
#include "test_section.h"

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

TEST(HostRun, PaintsRedByIdOrIndexAndWritesTheResult)
{
    for (const char *filter : {"EXMPL_RAINT_RED", "0"}) {
        SCOPED_TRACE(filter);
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
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(ReadBgr(out.pixel(x, y)), (Bgr{0, BYTE(50 * y + x), 255})) << x << "," << y;
    }
}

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
    EXPECT_EQ(out.colors[77].rgbGreen, 77);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(*out.pixel(x, y), BYTE(10 * x + y));
}

TEST(HostRun, BadInputGivesOneLineStatus2AndNoOutput)
{
    ScratchDir scratch;
    MakeColourImage(scratch.path("in.bmp"));
    WriteTextFile(scratch.path("text.bmp"), "this is not an image");
    WriteTextFile(scratch.path("short.bmp"), std::string("BM") + std::string(60, '\0'));
    const std::string out = scratch.path("out.bmp");
    const struct {
        const char *name;
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {"missing image", {"run", PluginPath(), "0", scratch.path("none.bmp"), "-o", out}, "cannot open image"},
        {"text file", {"run", PluginPath(), "0", scratch.path("text.bmp"), "-o", out}, "not a readable BMP"},
        {"truncated header", {"run", PluginPath(), "0", scratch.path("short.bmp"), "-o", out}, "not a readable BMP"},
        {"unknown id", {"run", PluginPath(), "EXMPL_NOPE", scratch.path("in.bmp"), "-o", out}, "no filter"},
        {"index too large", {"run", PluginPath(), "6", scratch.path("in.bmp"), "-o", out}, "no filter"},
        {"negative index", {"run", PluginPath(), "-1", scratch.path("in.bmp"), "-o", out}, "no filter"},
        {"no output", {"run", PluginPath(), "0", scratch.path("in.bmp")}, "-o OUTPUT.bmp"},
        {"bad option", {"run", PluginPath(), "0", scratch.path("in.bmp"), "-o", out, "--bogus"}, "unknown option"},
        {"missing plug-in", {"run", scratch.path("none.dll"), "0", scratch.path("in.bmp"), "-o", out},
         "cannot find plug-in"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const ProcessResult result = RunHost(test.args);
        EXPECT_EQ(result.exitCode, 2u);
        EXPECT_EQ(result.err.find("kelhost: "), 0u) << result.err;
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
        EXPECT_FALSE(FileExists(out));
    }
}

} // namespace

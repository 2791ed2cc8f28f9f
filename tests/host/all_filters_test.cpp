// The README's main job as a test: kelhost runs each of the six filters
// over the checked-in sample picture, with the options scripts/demo.sh
// uses, and each output file shows what that filter is for. The 24-bit
// sample serves every filter but "EXMPL_RAINT_COLOR", which paints the
// 8-bit version of the same picture.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string SamplePath(const char *name)
{
    return BuildOutputDir() + "samples\\" + name;
}

// The rectangles of the demo, in picture rows from the top.
struct Rectangle {
    int x, y, width, height;
    bool Contains(int column, int row) const
    {
        return x <= column && column < x + width && y <= row && row < y + height;
    }
    std::string Option() const
    {
        return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
               std::to_string(height);
    }
};
constexpr Rectangle kColourRectangle = {10, 20, 30, 10};
constexpr Rectangle kBitmapObjectRectangle = {12, 8, 34, 30};

void ExpectSameSize(const ImageFile &out, const ImageFile &in, int bits)
{
    EXPECT_EQ(out.width(), in.width());
    EXPECT_EQ(out.height(), in.height());
    EXPECT_EQ(out.header.biBitCount, bits);
}

void CheckPaintRed(const ImageFile &in, const ImageFile &out)
{
    ExpectSameSize(out, in, 24);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const Bgr expected = {0, ReadBgr(in.pixel(x, y)).green, 255};
            ASSERT_EQ(ReadBgr(out.pixel(x, y)), expected) << x << "," << y;
        }
}

void CheckPaintColour(const ImageFile &in, const ImageFile &out)
{
    ExpectSameSize(out, in, 8);
    EXPECT_EQ(out.colors.size(), in.colors.size());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const BYTE expected = kColourRectangle.Contains(x, y) ? 60 : *in.pixel(x, y);
            ASSERT_EQ(*out.pixel(x, y), expected) << x << "," << y;
        }
}

// A 256 x 256 ramp of blue: picture row y holds index 255 - y, colour k is blue k.
void CheckNewPalettedImage(const ImageFile &, const ImageFile &out)
{
    ASSERT_EQ(out.width(), 256);
    ASSERT_EQ(out.height(), 256);
    ASSERT_EQ(out.header.biBitCount, 8);
    ASSERT_EQ(out.colors.size(), 256u);
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(out.colors[k].rgbBlue, k) << "colour " << k;
        EXPECT_EQ(out.colors[k].rgbGreen, 0) << "colour " << k;
        EXPECT_EQ(out.colors[k].rgbRed, 0) << "colour " << k;
    }
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(*out.pixel(x, y), 255 - y) << x << "," << y;
}

void CheckUnchanged(const ImageFile &in, const ImageFile &out)
{
    ExpectSameSize(out, in, 24);
    EXPECT_EQ(out.pixels, in.pixels);
}

// A quarter turn to the left: (x, y) goes to (y, width - 1 - x).
void CheckRotate90(const ImageFile &in, const ImageFile &out)
{
    ASSERT_EQ(out.width(), in.height());
    ASSERT_EQ(out.height(), in.width());
    ASSERT_EQ(out.header.biBitCount, 24);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x)
            ASSERT_EQ(ReadBgr(out.pixel(y, in.width() - 1 - x)), ReadBgr(in.pixel(x, y))) << x << "," << y;
}

void CheckBitmapObject(const ImageFile &in, const ImageFile &out)
{
    ExpectSameSize(out, in, 24);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const Bgr was = ReadBgr(in.pixel(x, y));
            const Bgr expected = kBitmapObjectRectangle.Contains(x, y) ? Bgr{0, was.green, 255} : was;
            ASSERT_EQ(ReadBgr(out.pixel(x, y)), expected) << x << "," << y;
        }
}

TEST(AllFilters, EachRunsThroughTheHostOnTheSample)
{
    const std::string sample24 = SamplePath("sample24.bmp");
    const std::string sample8 = SamplePath("sample8.bmp");
    const struct {
        const char *filter;
        std::string input;
        std::vector<std::string> options;
        std::string boxes; // what the host prints for the plug-in's message boxes
        std::function<void(const ImageFile &, const ImageFile &)> check;
    } cases[] = {
        {"EXMPL_RAINT_RED", sample24, {}, "", CheckPaintRed},
        {"EXMPL_RAINT_COLOR", sample8, {"--select", kColourRectangle.Option(), "--param", "0=60"}, "",
         CheckPaintColour},
        {"EXMPL_NEW_PAL_IMG", sample24, {}, "[File Name] " + sample24 + "\n", CheckNewPalettedImage},
        {"EXMPL_CREATE_CNTRL", sample24, {}, "[Index] ONE\n", CheckUnchanged},
        {"EXMPL_ROT_90_DEG", sample24, {}, "", CheckRotate90},
        {"EXMPL_VCL_TBITMAP", sample24, {"--select", kBitmapObjectRectangle.Option()}, "[Width] TBitmap Width: 61\n",
         CheckBitmapObject},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.filter);
        ScratchDir scratch;
        const ProcessResult result = RunFilterInHost(test.filter, test.input, scratch.path("out.bmp"), test.options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(result.out, test.boxes);
        ImageFile in;
        ImageFile out;
        ASSERT_TRUE(ReadImageFile(test.input, in));
        ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
        test.check(in, out);
    }
}

} // namespace

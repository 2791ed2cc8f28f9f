// --auto-orient: a photo whose EXIF orientation says how to turn it upright
// is turned before the filter, at every orientation; without the option
// the pixels stay as the file stores them. The photos are TIFFs, whose
// orientation is a tag of the first directory.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/tiff_bytes.h"

#include <gtest/gtest.h>

namespace {

// Writes a tiny RGB TIFF for each orientation from 1 to 8, runs it through a filter that changes
// nothing, with and without the option, and looks up every stored pixel in the output. The sides
// differ in length, so a quarter turn already shows in the picture's size.
constexpr int kWidth = 3;
constexpr int kHeight = 2;

// Stored pixel (x, y) in RGB, each different.
std::string StoredRgb()
{
    std::string rgb;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            rgb += {char(40 * x + 10), char(100 * y + 20), char(7 * x + 13 * y + 1)};
    return rgb;
}

// The data after the directory is the three 16-bit sample sizes, 6 bytes that do not fit in an
// entry, and then the pixels. The 11 given to TiffDataOffset must equal the number of entries
// below, or both offsets point to the wrong place.
std::string PhotoWithOrientation(uint32_t orientation)
{
    const std::string strip = StoredRgb();
    const uint32_t samplesAt = TiffDataOffset(11), stripAt = samplesAt + 6;
    return TiffBytes({{256, 3, 1, kWidth},
                      {257, 3, 1, kHeight},
                      {258, 3, 3, samplesAt},
                      {259, 3, 1, 1},         // uncompressed
                      {262, 3, 1, 2},         // RGB
                      {273, 4, 1, stripAt},
                      {274, 3, 1, orientation},
                      {277, 3, 1, 3},
                      {278, 3, 1, kHeight},
                      {279, 4, 1, uint32_t(strip.size())},
                      {284, 3, 1, 1}},
                     std::string("\x08\0\x08\0\x08\0", 6), strip);
}

TEST(HostOrientation, EachOrientationIsTurnedUpright)
{
    // Where stored pixel (x, y) shows once upright, for each orientation.
    const struct {
        uint32_t orientation;
        // The size once upright; orientations 5 to 8 swap the sides.
        int width, height;
        // With toY, maps a stored position to its upright one. For orientation 6, stored (0, 0)
        // shows at (1, 0) and stored (2, 1) at (0, 2).
        int (*toX)(int x, int y);
        int (*toY)(int x, int y);
    } cases[] = {
        {1, 3, 2, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {2, 3, 2, [](int x, int) { return 2 - x; }, [](int, int y) { return y; }},
        {3, 3, 2, [](int x, int) { return 2 - x; }, [](int, int y) { return 1 - y; }},
        {4, 3, 2, [](int x, int) { return x; }, [](int, int y) { return 1 - y; }},
        {5, 2, 3, [](int, int y) { return y; }, [](int x, int) { return x; }},
        {6, 2, 3, [](int, int y) { return 1 - y; }, [](int x, int) { return x; }},
        {7, 2, 3, [](int, int y) { return 1 - y; }, [](int x, int) { return 2 - x; }},
        {8, 2, 3, [](int, int y) { return y; }, [](int x, int) { return 2 - x; }},
    };
    const std::string rgb = StoredRgb();
    for (const auto &test : cases) {
        SCOPED_TRACE("orientation " + std::to_string(test.orientation));
        ScratchDir scratch;
        WriteTextFile(scratch.path("photo.tif"), PhotoWithOrientation(test.orientation));
        // The run without the option uses the same photo, so it shows that the tag alone turns
        // nothing.
        for (const bool turn : {true, false}) {
            SCOPED_TRACE(turn ? "--auto-orient" : "as stored");
            std::vector<std::string> args = {"run", TestPluginPath("fault_none"), "TEST_FILTER",
                                             scratch.path("photo.tif"), "-o", scratch.path("out.bmp")};
            if (turn)
                args.push_back("--auto-orient");
            const ProcessResult result = RunHost(args);
            ASSERT_EQ(result.exitCode, 0u) << result.err;
            ImageFile out;
            ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
            // The size is asserted before any pixel is read, because the mapped positions are only
            // inside a picture of that size.
            ASSERT_EQ(out.width(), turn ? test.width : kWidth);
            ASSERT_EQ(out.height(), turn ? test.height : kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // The loop goes over stored positions, and each mapping is one to one, so all
                    // six output pixels get checked.
                    const BYTE *pixel = turn ? out.pixel(test.toX(x, y), test.toY(x, y)) : out.pixel(x, y);
                    const char *stored = rgb.data() + 3 * (y * kWidth + x);
                    // The output holds blue, green, red and the strip red, green, blue, hence the
                    // reversed indices.
                    EXPECT_EQ(pixel[2], BYTE(stored[0])) << "stored pixel " << x << "," << y;
                    EXPECT_EQ(pixel[1], BYTE(stored[1])) << "stored pixel " << x << "," << y;
                    EXPECT_EQ(pixel[0], BYTE(stored[2])) << "stored pixel " << x << "," << y;
                }
        }
    }
}

} // namespace

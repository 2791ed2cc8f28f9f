// kelhost run with "EXMPL_VCL_TBITMAP", end to end: the width box on the
// host's output, the selected columns of a 24-bit image painted red in the
// file that the host writes back from the handles the context holds, for
// each of the host's ways to select; a cancel and a refused depth.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/painted_columns.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 9;
constexpr int kHeight = 7;

Bgr Original(int x, int y)
{
    return {BYTE(10 + 20 * x), BYTE(3 + x + 11 * y), BYTE(200 - 9 * y)};
}

void MakeColourImage(const std::string &path)
{
    TestSection image(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            WriteBgr(image.pixel(x, y), Original(x, y));
    WriteImageFile(path, image);
}

constexpr Columns kAll = {0, kWidth - 1};

void ExpectPaintedRed(const std::string &path, const std::vector<Columns> &rows)
{
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(path, out));
    ASSERT_EQ(out.width(), kWidth);
    ASSERT_EQ(out.height(), kHeight);
    ASSERT_EQ(out.header.biBitCount, 24);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Bgr was = Original(x, y);
            const bool painted = rows[y].first <= x && x <= rows[y].last;
            const Bgr expected = painted ? Bgr{0, was.green, 255} : was;
            EXPECT_EQ(ReadBgr(out.pixel(x, y)), expected) << x << "," << y;
        }
}

ProcessResult RunBitmapObject(const ScratchDir &scratch, const std::string &input, std::vector<std::string> options)
{
    return RunFilterInHost("EXMPL_VCL_TBITMAP", scratch.path(input), scratch.path("out.bmp"), options);
}

TEST(HostBitmapObjectRun, PaintsWhatEachKindOfSelectionSelects)
{
    ScratchDir scratch;
    MakeColourImage(scratch.path("in.bmp"));
    // Black but for three pixels: two in row 2, one in row 5.
    TestSection mask(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            WriteBgr(mask.pixel(x, y), {0, 0, 0});
    WriteBgr(mask.pixel(1, 2), {255, 255, 255});
    WriteBgr(mask.pixel(6, 2), {0, 90, 0});
    WriteBgr(mask.pixel(8, 5), {1, 0, 0});
    WriteImageFile(scratch.path("mask.bmp"), mask);
    // Row 0 from 2 to 5; row 6 reaches past both edges; row 3 runs backwards.
    WriteTextFile(scratch.path("points.txt"), "2 0\n5 0\n-3 6\n20 6\n7 3\n2 3\n");

    const struct {
        const char *name;
        std::vector<std::string> options;
        std::vector<Columns> rows;
    } cases[] = {
        {"no selection", {}, AllRows(kHeight, kAll)},
        {"--select inside", {"--select", "2,1,4,3"}, {kNone, {2, 5}, {2, 5}, {2, 5}, kNone, kNone, kNone}},
        {"--select over the right edge", {"--select", "6,5,10,10"}, {kNone, kNone, kNone, kNone, kNone, {6, 8}, {6, 8}}},
        {"--mask", {"--mask", scratch.path("mask.bmp")}, {kNone, kNone, {1, 6}, kNone, kNone, {8, 8}, kNone}},
        {"--points", {"--points", scratch.path("points.txt")}, {{2, 5}, kNone, kNone, kNone, kNone, kNone, kAll}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const ProcessResult result = RunBitmapObject(scratch, "in.bmp", test.options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(result.out, "[Width] TBitmap Width: 9\n");
        ExpectPaintedRed(scratch.path("out.bmp"), test.rows);
    }
}

// A cancel gives status 5 (the filter's own result is 1); asked to keep
// what the filter left, the host writes the image the context holds: the
// rows before the cancel are painted.
TEST(HostBitmapObjectRun, ACancelKeepsTheRowsPaintedBeforeItWhenAsked)
{
    ScratchDir scratch;
    MakeColourImage(scratch.path("in.bmp"));
    const ProcessResult result = RunBitmapObject(scratch, "in.bmp", {"--cancel-after", "3", "--keep-partial"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 5u) << result.err;
    ExpectPaintedRed(scratch.path("out.bmp"), {kAll, kAll, kNone, kNone, kNone, kNone, kNone});
}

// An 8-bit image comes with the host's palette; the filter refuses it
// without a box, and the host says so and writes nothing.
TEST(HostBitmapObjectRun, RefusesAPalettedImageAndWritesNothing)
{
    ScratchDir scratch;
    TestSection image(kWidth, kHeight, 8, GreyRamp(256));
    WriteImageFile(scratch.path("grey.bmp"), image);

    const ProcessResult result = RunBitmapObject(scratch, "grey.bmp", {});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1u) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kelhost: filter EXMPL_VCL_TBITMAP refused the image or failed (result 1); nothing written\n");
    EXPECT_FALSE(FileExists(scratch.path("out.bmp")));
}

} // namespace

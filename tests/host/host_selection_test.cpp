// kelhost run with a selection and a parameter, end to end: the real DLL's
// "EXMPL_RAINT_COLOR" paints what the host selected, checked pixel by pixel
// in the file the host writes; bad option values stop the host first.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/painted_columns.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

namespace {

// The tables below depend on this size: each list of rows has seven entries, the mask drawing is 9
// by 7, and two expected messages spell out "9 x 7".
constexpr int kWidth = 9;
constexpr int kHeight = 7;

// Rows step by 12, more than the 9 columns, so no two pixels share a value. They run from 1 at 0,0
// to 81 at 8,6, which keeps the default paint 255 apart from all of them.
BYTE Original(int x, int y)
{
    return BYTE(1 + x + 12 * y);
}

// An 8-bit picture whose pixels all differ and none of which is 44 or 255.
void MakeGreyImage(const std::string &path)
{
    WriteGreyImageFile(path, kWidth, kHeight, Original);
}

// Checks painted and unpainted pixels alike, so paint outside the selection fails too. `rows` is
// indexed by y without a check and needs an entry for each image row. A failed ASSERT leaves only
// this helper; the calling test goes on.
void ExpectPainted(const std::string &path, const std::vector<Columns> &rows, BYTE index)
{
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(path, out));
    ASSERT_EQ(out.width(), kWidth);
    ASSERT_EQ(out.height(), kHeight);
    ASSERT_EQ(out.header.biBitCount, 8);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Both ends count: {2, 5} covers the four columns 2, 3, 4 and 5.
            const bool painted = rows[y].first <= x && x <= rows[y].last;
            EXPECT_EQ(*out.pixel(x, y), painted ? index : Original(x, y)) << x << "," << y;
        }
}

// Fixes the filter and both file names, so that a test varies only the options. The caller must
// have written in.bmp to the folder first.
ProcessResult RunPaintColor(const ScratchDir &scratch, std::vector<std::string> options)
{
    return RunFilterInHost("EXMPL_RAINT_COLOR", scratch.path("in.bmp"), scratch.path("out.bmp"), options);
}

// X,Y,W,H turns into inclusive columns and rows. 2,1,4,3 covers columns 2 to 5 of rows 1 to 3.
// -3,5,5,10 covers columns -3 to 1 of rows 5 to 14, of which columns 0 to 1 of rows 5 and 6 lie in
// the image. The second case gives no --param and so expects 255.
TEST(HostSelectionRun, PaintsARectangleClippedToTheImage)
{
    const struct {
        const char *name;
        std::vector<std::string> options;
        std::vector<Columns> rows;
        BYTE index;
    } cases[] = {
        {"inside, parameter 44",
         {"--select", "2,1,4,3", "--param", "0=44"},
         {kNone, {2, 5}, {2, 5}, {2, 5}, kNone, kNone, kNone},
         44},
        {"over the bottom left corner, default colour",
         {"--select", "-3,5,5,10"},
         {kNone, kNone, kNone, kNone, kNone, {0, 1}, {0, 1}},
         255},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        MakeGreyImage(scratch.path("in.bmp"));
        const ProcessResult result = RunPaintColor(scratch, test.options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        ExpectPainted(scratch.path("out.bmp"), test.rows, test.index);
    }
}

// A ring with a hole, a dot and an empty row: each row is painted from its
// first to its last non-black mask pixel, the hole included.
TEST(HostSelectionRun, PaintsAMaskFromEachRowsFirstToLastNonBlackPixel)
{
    const char *shape[kHeight] = {
        ".........",
        "...###...",
        "..#...#..",
        "...###...",
        ".........",
        "........#",
        ".#.......",
    };
    ScratchDir scratch;
    MakeGreyImage(scratch.path("in.bmp"));
    TestSection mask(kWidth, kHeight, 24);
    // Each '#' gets another colour, but green is always 200, so that it stays non-black even where
    // blue or red is 0. What counts is being non-black, not being white.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            WriteBgr(mask.pixel(x, y), shape[y][x] == '#' ? Bgr{BYTE(40 * x), 200, BYTE(30 * y)} : Bgr{0, 0, 0});
    WriteImageFile(scratch.path("mask.bmp"), mask);

    const ProcessResult result = RunPaintColor(scratch, {"--mask", scratch.path("mask.bmp"), "--param", "0=7"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    // Row 2 shows the rule: its mask has only columns 2 and 6 set, yet 2 to 6 are painted.
    ExpectPainted(scratch.path("out.bmp"), {kNone, {3, 5}, {2, 6}, {3, 5}, kNone, {8, 8}, {1, 1}}, 7);
}

// The file's points reach the filter unsorted and unclipped: row 1's group
// stands after row 3's, so the array walk never sees it, and row 5's span
// starts at a negative column, which the filter reads as beyond its end.
TEST(HostSelectionRun, PassesAPointsFileAsItStands)
{
    ScratchDir scratch;
    MakeGreyImage(scratch.path("in.bmp"));
    // One "x y" pair on a line, two lines for each row's span: 1 to 4 in row 3, 0 to 6 in row 1,
    // -3 to 2 in row 5.
    WriteTextFile(scratch.path("points.txt"), "1 3\n4 3\n0 1\n6 1\n-3 5\n2 5\n");
    const ProcessResult result = RunPaintColor(scratch, {"--points", scratch.path("points.txt")});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    // Only row 3 is painted, and the run still ends with status 0: spans the filter passes over
    // are no error.
    ExpectPainted(scratch.path("out.bmp"), {kNone, kNone, kNone, {1, 4}, kNone, kNone, kNone}, 255);
}

// The cases share one folder. That works because none of them may create out.bmp; if one did, the
// cases after it would fail their last check as well.
TEST(HostSelectionRun, BadOptionValuesGiveOneLineStatus2AndNoOutput)
{
    ScratchDir scratch;
    MakeGreyImage(scratch.path("in.bmp"));
    TestSection small(3, 3, 24);
    WriteImageFile(scratch.path("small.bmp"), small);
    // The same size as the image, so the size check lets it through and only the lack of a
    // non-black pixel can refuse it.
    TestSection black(kWidth, kHeight, 8, GreyRamp(256));
    for (int y = 0; y < kHeight; ++y)
        std::fill(black.pictureRow(y), black.pictureRow(y) + kWidth, BYTE(0));
    WriteImageFile(scratch.path("black.bmp"), black);
    WriteTextFile(scratch.path("text.bmp"), "not an image");
    WriteTextFile(scratch.path("bad.txt"), "1 2\n3 4 5\n");
    WriteTextFile(scratch.path("words.txt"), "x y\n");
    WriteTextFile(scratch.path("empty.txt"), "");
    // Lines of white space count as no points, not as bad lines: the message is the one for the
    // empty file.
    WriteTextFile(scratch.path("blank.txt"), "\n  \n\t\n");
    const std::string mask = scratch.path("black.bmp");
    // `filter` is a position in the plug-in: filter 0 takes no parameter, filter 1 has just
    // parameter 0, from 0 to 255. `message` is a piece of the expected error text. The rectangle
    // 9,0,3,3 starts one past the last column, 8, and so has nothing left to clip to, unlike the
    // one at -3 above.
    const struct {
        const char *name;
        const char *filter;
        std::vector<std::string> options;
        const char *message;
    } cases[] = {
        {"three numbers", "1", {"--select", "1,2,3"}, "--select '1,2,3': expected X,Y,W,H"},
        {"five numbers", "1", {"--select", "1,2,3,4,5"}, "expected X,Y,W,H"},
        {"not numbers", "1", {"--select", "a,b,c,d"}, "expected X,Y,W,H"},
        {"empty field", "1", {"--select", "1,,3,4"}, "expected X,Y,W,H"},
        {"width 0", "1", {"--select", "1,2,0,4"}, "W and H from 1"},
        {"negative height", "1", {"--select", "1,2,3,-4"}, "W and H from 1"},
        {"outside the image", "1", {"--select", "9,0,3,3"}, "lies outside the 9 x 7 image"},
        {"no rectangle", "1", {"--select"}, "--select: 1 required"},
        {"parameter the filter lacks", "1", {"--param", "1=5"}, "no parameter 1"},
        {"parameter of a filter without any", "0", {"--param", "0=5"}, "no parameter 0"},
        {"parameter not a number", "1", {"--param", "0=five"}, "--param '0=five': expected N=VALUE"},
        {"parameter above its range", "1", {"--param", "0=256"}, "outside the range 0 to 255 of parameter 0"},
        {"missing mask", "1", {"--mask", scratch.path("none.bmp")}, "none.bmp' does not exist"},
        {"mask not an image", "1", {"--mask", scratch.path("text.bmp")}, "is not an image kelhost can read"},
        {"mask of another size", "1", {"--mask", scratch.path("small.bmp")}, "is 3 x 3 pixels, the image 9 x 7"},
        {"all-black mask", "1", {"--mask", mask}, "selects no pixel"},
        {"missing points file", "1", {"--points", scratch.path("none.txt")}, "cannot open points file"},
        {"three numbers on a line", "1", {"--points", scratch.path("bad.txt")}, "line 2: expected 'x y'"},
        {"words on a line", "1", {"--points", scratch.path("words.txt")}, "line 1: expected 'x y'"},
        {"two selections", "1", {"--select", "1,1,2,2", "--mask", mask}, "--select excludes --mask"},
        {"empty points file", "1", {"--points", scratch.path("empty.txt")}, "has no points"},
        {"blank points file", "1", {"--points", scratch.path("blank.txt")}, "has no points"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const ProcessResult result =
            RunFilterInHost(test.filter, scratch.path("in.bmp"), scratch.path("out.bmp"), test.options);
        EXPECT_EQ(result.exitCode, 2u);
        // Position 0, not merely found: the program's name must open the error text.
        EXPECT_EQ(result.err.find("kelhost: "), 0u) << result.err;
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
        EXPECT_FALSE(FileExists(scratch.path("out.bmp")));
    }
}

} // namespace

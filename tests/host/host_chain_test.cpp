// kelhost run FILTER+FILTER...: the filters run in turn on one picture in
// one process, and the first that refuses ends the chain with nothing
// written and that filter named.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Runs chains of filter ids joined by '+' in the host process and judges them by the exit status,
// stderr and the files left on disk. RunChain writes a 9 x 7 grey picture and runs the chain on
// it; ExpectTurned then reads the output and compares it, pixel by pixel, with a function of the
// output position. The sides differ in length, so a missing turn already shows in the size, and
// the place of the paint shows which filter ran first. Each run has its own scratch directory, so
// a file left by another run cannot pass for its output.
constexpr int kWidth = 9;
constexpr int kHeight = 7;

// None is 44 or 255, the paint colours.
BYTE Original(int x, int y)
{
    // The row step of 12 is larger than the greatest x, 8, so every pixel has its own value, from
    // 1 at (0, 0) to 81 at (8, 6), and a pixel moved to the wrong place shows.
    return BYTE(1 + x + 12 * y);
}

ProcessResult RunChain(const ScratchDir &scratch, const std::string &chain, std::vector<std::string> options = {})
{
    WriteGreyImageFile(scratch.path("in.bmp"), kWidth, kHeight, Original);
    return RunFilterInHost(chain, scratch.path("in.bmp"), scratch.path("out.bmp"), options);
}

// Every pixel of the 7 x 9 output, which is the input turned a quarter to
// the left: its pixel (y, kWidth - 1 - x) was the input's (x, y).
void ExpectTurned(const std::string &path, const std::function<BYTE(int, int)> &expected)
{
    // The size and depth are asserted before the loop because it reads one byte per pixel over 7 x
    // 9 positions. A failed ASSERT leaves only this helper; the calling test goes on.
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(path, out));
    ASSERT_EQ(out.width(), kHeight);
    ASSERT_EQ(out.height(), kWidth);
    ASSERT_EQ(out.header.biBitCount, 8);
    // kWidth bounds the rows here because the turn swapped the sides. Output (0, 0) was input (8,
    // 0), and output (6, 8) was input (0, 6).
    for (int y = 0; y < kWidth; ++y)
        for (int x = 0; x < kHeight; ++x)
            EXPECT_EQ(*out.pixel(x, y), expected(x, y)) << x << "," << y;
}

TEST(HostChain, EachFilterRunsOnWhatTheOneBeforeLeft)
{
    // Painting first: the rectangle is in the input's frame, then turned.
    {
        ScratchDir scratch;
        const ProcessResult result =
            RunChain(scratch, "EXMPL_RAINT_COLOR+EXMPL_ROT_90_DEG", {"--select", "2,1,4,3", "--param", "0=44"});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(result.err, "");
        // Maps the output pixel back to the input and tests the rectangle there. "2,1,4,3" is x,
        // y, width and height: input columns 2 to 5 and rows 1 to 3, which the turn puts at output
        // x 1 to 3 and y 3 to 6.
        ExpectTurned(scratch.path("out.bmp"), [](int x, int y) {
            const int inX = kWidth - 1 - y, inY = x;
            return 2 <= inX && inX <= 5 && 1 <= inY && inY <= 3 ? BYTE(44) : Original(inX, inY);
        });
    }
    // Turning first: the selection is made again against the turned 7 x 9
    // picture, so rows 7 and 8, outside the input, are painted too.
    {
        ScratchDir scratch;
        const ProcessResult result =
            RunChain(scratch, "exmpl_rot_90_deg+EXMPL_RAINT_COLOR", {"--select", "0,5,7,4", "--param", "0=44"});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        // "0,5,7,4" spans x 0 to 6, the full width of the turned picture, and y 5 to 8, so the row
        // alone decides what is painted.
        ExpectTurned(scratch.path("out.bmp"),
                     [](int x, int y) { return y >= 5 ? BYTE(44) : Original(kWidth - 1 - y, x); });
    }
}

TEST(HostChain, EachFilterThatChangesNothingHasItsOwnNote)
{
    ScratchDir scratch;
    // The same filter stands at both ends, so the two equal lines show that notes are given per
    // step and not per name. The turn between them adds none.
    const ProcessResult result = RunChain(scratch, "EXMPL_RAINT_RED+EXMPL_ROT_90_DEG+EXMPL_RAINT_RED");
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.err, "kelhost: note: EXMPL_RAINT_RED left the picture unchanged\n"
                          "kelhost: note: EXMPL_RAINT_RED left the picture unchanged\n");
    ExpectTurned(scratch.path("out.bmp"), [](int x, int y) { return Original(kWidth - 1 - y, x); });
}

TEST(HostChain, StopsBeforeWritingAtTheFirstFilterThatFailsOrCannotStart)
{
    // `says` is looked for as a part of stderr, so an entry may give the whole line or only the
    // telling piece. The refusal and the cancel come from filters that ran, with status 1 and 5;
    // the others are faults of the command line, with status 2.
    const struct {
        const char *name;
        std::string chain;
        std::vector<std::string> options;
        unsigned long status;
        std::string says;
    } cases[] = {
        {"the second filter refuses", "EXMPL_RAINT_COLOR+EXMPL_VCL_TBITMAP", {}, 1,
         "kelhost: filter EXMPL_VCL_TBITMAP refused the image or failed (result 1); nothing written\n"},
        {"a filter is cancelled", "EXMPL_RAINT_COLOR+EXMPL_ROT_90_DEG", {"--cancel-after", "2"}, 5,
         "kelhost: filter EXMPL_RAINT_COLOR cancelled at row 1 of 7; nothing written\n"},
        {"an unknown filter", "EXMPL_RAINT_COLOR+EXMPL_NO_SUCH", {}, 2, "EXMPL_NO_SUCH"},
        {"an empty name", "EXMPL_RAINT_COLOR+", {}, 2,
         "kelhost: filter chain 'EXMPL_RAINT_COLOR+': a '+' needs a filter on each side\n"},
        {"a parameter no filter has", "EXMPL_RAINT_COLOR+EXMPL_ROT_90_DEG", {"--param", "7=1"}, 2,
         "kelhost: --param 7: no filter of the chain has parameter 7\n"},
        {"a parameter outside one filter's range", "EXMPL_ROT_90_DEG+EXMPL_RAINT_COLOR", {"--param", "0=300"}, 2,
         "kelhost: filter EXMPL_RAINT_COLOR: --param 0=300 is outside the range 0 to 255"},
        {"--dialog", "EXMPL_RAINT_COLOR+EXMPL_ROT_90_DEG", {"--dialog"}, 2,
         "--dialog shows one filter's dialog; it cannot go with a chain of filters"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh directory for each case lets the last check demand that in.bmp is the only file:
        // neither an output nor a temporary file may remain.
        ScratchDir scratch;
        const ProcessResult result = RunChain(scratch, test.chain, test.options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, test.status) << result.err;
        EXPECT_NE(result.err.find(test.says), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(scratch.files(), std::vector<std::string>{"in.bmp"});
    }
}

TEST(HostChain, ABatchRunsTheChainOnEachFile)
{
    ScratchDir scratch;
    for (const char *name : {"a.bmp", "b.bmp"})
        WriteGreyImageFile(scratch.path(name), kWidth, kHeight, Original);
    const ProcessResult result = RunHost({"run", PluginPath(), "EXMPL_RAINT_COLOR+EXMPL_ROT_90_DEG", scratch.path("a.bmp"),
                                          scratch.path("b.bmp"), "-O", scratch.path("out"), "--param", "0=44"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    for (const char *name : {"a.bmp", "b.bmp"}) {
        SCOPED_TRACE(name);
        // Without a selection the whole picture is painted, so every pixel is 44, and only the 7 x
        // 9 size shows that the turn ran too.
        ExpectTurned(scratch.path("out\\") + name, [](int, int) { return BYTE(44); });
    }
}

} // namespace

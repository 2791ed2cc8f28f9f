// Every bounded value of kelhost's command line at both ends of its range
// and one past each: the edges are taken, one past them is a usage error
// that names the option, and nothing is written.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The picture holds the selections in the table: "0,0,1,1" fits inside 4 x 3, and "0,0,0,1" and
// "0,0,1,0" start at the same corner, so an empty side is all that sets them apart.
constexpr int kWidth = 4;
constexpr int kHeight = 3;

// Gives 3 at (0,0) up to 26 at (3,2), so no source pixel is already 0 or 255, and an output full
// of either value cannot be the input passed through unpainted.
BYTE Original(int x, int y)
{
    return BYTE(3 + x + 10 * y);
}

TEST(HostRangeEdges, EachBoundIsTakenAndOnePastItIsRefused)
{
    // The host test plug-in's "HOSTTEST_FILL" sets every pixel to parameter 0,
    // from 0 to 255.
    const std::vector<std::string> run = {"run", TestPluginPath("host_test_plugin"), "HOSTTEST_FILL", "in.bmp"};
    // The output comes as a parameter because the --quality cases need a .jpg name, while the
    // painted check reads out.bmp.
    const auto single = [&run](std::vector<std::string> options, const char *output = "out.bmp") {
        std::vector<std::string> args = run;
        args.insert(args.end(), {"-o", output});
        args.insert(args.end(), options.begin(), options.end());
        return args;
    };
    // Here -O names a folder, so the result is looked for at out\in.bmp.
    const auto batch = [&run](std::vector<std::string> options) {
        std::vector<std::string> args = run;
        args.insert(args.end(), {"-O", "out"});
        args.insert(args.end(), options.begin(), options.end());
        return args;
    };
    // Takes no picture and writes none, which is why the check on outputs below also asks whether
    // the verb is "run".
    const auto list = [](std::vector<std::string> options) {
        std::vector<std::string> args = {"list", TestPluginPath("host_test_plugin")};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    };
    const struct {
        const char *name;
        std::vector<std::string> args; // "in.bmp" and "out" stand for files of the scratch folder
        unsigned long status;
        // Compared only when status is 2. The --param rows give the value and its range, the
        // others just the option's name.
        const char *message; // what a refusal says
        int painted;         // the index every pixel of out.bmp has; -1: not checked
    } cases[] = {
        {"--param one below the minimum", single({"--param", "0=-1"}), 2, "0=-1 is outside the range 0 to 255", -1},
        {"--param at the minimum", single({"--param", "0=0"}), 0, "", 0},
        {"--param at the maximum", single({"--param", "0=255"}), 0, "", 255},
        {"--param one above the maximum", single({"--param", "0=256"}), 2, "0=256 is outside the range 0 to 255", -1},
        {"--quality one below", single({"--quality", "0"}, "out.jpg"), 2, "--quality", -1},
        {"--quality at 1", single({"--quality", "1"}, "out.jpg"), 0, "", -1},
        {"--quality at 100", single({"--quality", "100"}, "out.jpg"), 0, "", -1},
        {"--quality one above", single({"--quality", "101"}, "out.jpg"), 2, "--quality", -1},
        {"--select of width 0", single({"--select", "0,0,0,1"}), 2, "--select", -1},
        {"--select of height 0", single({"--select", "0,0,1,0"}), 2, "--select", -1},
        {"--select of 1 x 1", single({"--select", "0,0,1,1"}), 0, "", -1},
        {"--cancel-after 0", single({"--cancel-after", "0"}), 2, "--cancel-after", -1},
        {"--cancel-after 1", single({"--cancel-after", "1"}), 5, "", -1},
        {"-j 0", batch({"-j", "0"}), 2, "-j", -1},
        {"-j 1", batch({"-j", "1"}), 0, "", -1},
        {"-j 256", batch({"-j", "256"}), 0, "", -1},
        {"-j 257", batch({"-j", "257"}), 2, "-j", -1},
        {"--timeout -1", list({"--timeout", "-1"}), 2, "--timeout", -1},
        {"--timeout 0 (no limit)", list({"--timeout", "0"}), 0, "", -1},
        {"--timeout 1000000", list({"--timeout", "1000000"}), 0, "", -1},
        {"--timeout 1000001", list({"--timeout", "1000001"}), 2, "--timeout", -1},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        WriteGreyImageFile(scratch.path("in.bmp"), kWidth, kHeight, Original);
        std::vector<std::string> args = test.args;
        // Only the exact names "in.bmp" and "out" and words starting with "out." become scratch
        // paths. Options and values such as "0=255" pass unchanged, and so does the verb in
        // args[0], which is read again below.
        for (std::string &arg : args)
            if (arg == "in.bmp" || arg == "out" || arg.compare(0, 4, "out.") == 0)
                arg = scratch.path(arg);
        const ProcessResult result = RunHost(args);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, test.status) << result.err;
        // Status 5, from --cancel-after 1, is no usage error: it skips these checks but must still
        // leave no output.
        if (test.status == 2) {
            EXPECT_EQ(result.err.find("kelhost: "), 0u) << result.err;
            EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
            EXPECT_EQ(result.out, "");
        }
        if (test.painted >= 0) {
            ImageFile out;
            ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    EXPECT_EQ(*out.pixel(x, y), test.painted) << x << "," << y;
        }
        // Looks in all three places an output could land, whichever form the case used, so a file
        // under an unexpected name also counts.
        const bool written = FileExists(scratch.path("out.bmp")) || FileExists(scratch.path("out.jpg")) ||
                             FileExists(scratch.path("out\\in.bmp"));
        EXPECT_EQ(written, test.status == 0 && args[0] == "run") << "an output was written, or none";
        // The file goes first because RemoveDirectoryA removes only an empty folder. In cases
        // without a batch output both calls simply fail, and their results are ignored.
        DeleteFileA(scratch.path("out\\in.bmp").c_str());
        RemoveDirectoryA(scratch.path("out").c_str());
    }
}

} // namespace

// Runs that end without a new image leave every file as it was: bad input
// files, bad option values, a refusal, a cancel, a crash, a hang cut short
// by --timeout, a plug-in that breaks the interface, a write that fails.
// Each says why on one line and exits with its own status.
#include "tests/support/bmp_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"
#include "win32/kernel_handle.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Each table case builds a fresh scratch folder of good and broken inputs, runs kelhost on one of
// them and compares the input, the output and the folder's file list with snapshots taken just
// before the run. Two further tests cover a target that cannot be replaced and a cancelled run
// told to keep its partial result. The text below stands in for an earlier output: it is written
// before the run, so an output that was truncated, replaced or deleted no longer matches it.
const std::string kPreviousOutput = "the previous output, which must survive";

// Constructing one fills the scratch folder; the object itself holds nothing. It has to come
// before the snapshots are taken, or its files would count as left behind by the host.
struct InputFiles {
    explicit InputFiles(const ScratchDir &scratch)
    {
        TestSection colour(4, 3, 24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                WriteBgr(colour.pixel(x, y), {BYTE(60 * x), BYTE(70 * y), 30});
        WriteImageFile(scratch.path("colour.bmp"), colour);
        // The values x * 3 + y run from 0 to 11 and are all different, so a pixel that a filter
        // set to 200 cannot be mistaken for an untouched one.
        WriteGreyImageFile(scratch.path("grey.bmp"), 4, 3, [](int x, int y) { return BYTE(x * 3 + y); });
        const std::vector<RGBQUAD> two = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        // A sound 4 by 2 picture, from which the broken ones are made by changing one thing each.
        // Its pixels belong at byte 62: 14 bytes of file header, 40 of info header and two colour
        // entries of 4 bytes.
        const BmpBytes good{40, 4, 2, 8, BI_RGB, {}, two, PaddedRows({{0, 1, 0, 1}, {1, 0, 1, 0}})};
        const auto withOffset = [&good](int64_t offset) {
            BmpBytes file = good;
            file.pixelOffset = offset;
            return file.Build();
        };
        WriteTextFile(scratch.path("offset0.bmp"), withOffset(0));
        // Byte 20 lies 6 bytes into the info header, which starts at 14.
        WriteTextFile(scratch.path("offset20.bmp"), withOffset(20));
        // This is byte 58, where the second colour entry starts: past both headers, but still 4
        // bytes short of the pixels.
        WriteTextFile(scratch.path("offset-in-table.bmp"), withOffset(14 + 40 + 4));
        // The two rows take 8 bytes, so cutting 5 leaves 3, less than a single row.
        WriteTextFile(scratch.path("truncated.bmp"), good.Build().substr(0, good.Build().size() - 5));
        WriteTextFile(scratch.path("text.png"), "this is not an image at all");
        // Only white space, so the file exists and can be read but gives no point.
        WriteTextFile(scratch.path("empty.txt"), "\n \n");
    }
};

struct NothingLostCase {
    const char *name;
    std::string plugin;
    // Either an index or a name. The messages name the filter even when an index was given: "0" is
    // reported as TEST_FILTER.
    const char *filter;
    const char *input;       // in the scratch folder
    const char *output;      // in the scratch folder; the input's name writes over the input
    std::vector<std::string> options;
    // In this table 1 is a refusal, 2 a bad file, a bad option or a filter that kelGetFilter
    // describes differently, 3 a crash or a broken interface, 5 a cancel and 6 a timeout.
    unsigned status;
    const char *message;     // a regular expression the one line of stderr must match
};

TEST(HostNothingLost, FailedRunsLeaveTheOutputAndTheInputAsTheyWere)
{
    const std::string example = PluginPath();
    // The unknown output type is paired with the crashing plug-in on purpose: had the filter run,
    // the status would be 3, so a 2 shows that the name was turned down first. Messages are
    // searched for, not matched whole, so only the patterns with ^ and $ fix the entire line.
    const NothingLostCase cases[] = {
        {"pixels at offset 0", example, "0", "offset0.bmp", "out.bmp", {}, 2, "overlaps its headers"},
        {"pixels inside the header", example, "0", "offset20.bmp", "out.bmp", {}, 2, "at byte 20\\) overlaps"},
        {"pixels inside the colour table", example, "0", "offset-in-table.bmp", "out.bmp", {}, 2, "overlaps"},
        {"truncated pixels", example, "0", "truncated.bmp", "out.bmp", {}, 2, "runs past the end of the file"},
        {"not an image", example, "0", "text.png", "out.bmp", {}, 2, "is not an image kelhost can read"},
        {"missing input", example, "0", "none.bmp", "out.bmp", {}, 2, "'.*none\\.bmp' does not exist"},
        {"unknown output type, before anything runs", TestPluginPath("fault_crash"), "0", "colour.bmp", "out.xyz",
         {}, 2, "-o '.*out\\.xyz': unknown image type; use \\.bmp, \\.png"},
        {"parameter above its range", example, "1", "grey.bmp", "out.bmp", {"--param", "0=999"}, 2,
         "--param 0=999 is outside the range 0 to 255 of parameter 0 \\(Color Value:\\)"},
        {"empty points file", example, "1", "grey.bmp", "out.bmp", {"--points", "empty.txt"}, 2, "has no points"},
        {"refused", example, "EXMPL_VCL_TBITMAP", "grey.bmp", "out.bmp", {}, 1,
         "^kelhost: filter EXMPL_VCL_TBITMAP refused the image or failed \\(result 1\\); nothing written$"},
        {"cancelled", example, "EXMPL_ROT_90_DEG", "colour.bmp", "out.bmp", {"--cancel-after", "2"}, 5,
         "^kelhost: cancelled at row 1 of 3; nothing written$"},
        {"cancelled over its own input", example, "EXMPL_VCL_TBITMAP", "colour.bmp", "colour.bmp",
         {"--cancel-after", "2"}, 5, "cancelled at row 1 of 3; nothing written"},
        {"crashed", TestPluginPath("fault_crash"), "0", "colour.bmp", "out.bmp", {}, 3,
         "^kelhost: the plug-in crashed: access violation writing 0x00000000 at fault_crash\\.dll\\+0x[0-9a-f]+$"},
        {"never returns", TestPluginPath("fault_hang"), "0", "colour.bmp", "out.bmp", {"--timeout", "1"}, 6,
         "^kelhost: timed out after 1 s running filter TEST_FILTER; nothing written$"},
        {"library entry never returns", TestPluginPath("fault_hang_on_load"), "0", "colour.bmp", "out.bmp",
         {"--timeout", "1"}, 6, "timed out after 1 s loading the plug-in"},
        {"device bitmap left", TestPluginPath("fault_no_dib"), "0", "colour.bmp", "out.bmp", {}, 3,
         "filter TEST_FILTER broke the interface: the plug-in left no device-independent image"},
        {"dead handle left", TestPluginPath("fault_dead_handle"), "0", "colour.bmp", "out.bmp", {}, 3,
         "broke the interface"},
        {"kelGetFilter disagrees", TestPluginPath("fault_other_filter"), "0", "colour.bmp", "out.bmp", {}, 2,
         "kelGetFilter\\(0\\) gives"},
    };
    for (const NothingLostCase &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        const InputFiles inputs(scratch);
        const std::string input = scratch.path(test.input);
        const std::string output = scratch.path(test.output);
        // When a case writes over its own input, the picture must stay in place; the placeholder
        // text would destroy it and the run would fail for another reason.
        if (std::string(test.input) != test.output)
            WriteTextFile(output, kPreviousOutput);
        const std::string inputBefore = FileBytes(input);
        const std::string outputBefore = FileBytes(output);
        const std::vector<std::string> filesBefore = scratch.files();
        std::vector<std::string> args = {"run", test.plugin, test.filter, input, "-o", output};
        // The table is built before any scratch folder exists, so the points file stands there by
        // bare name and gets its path here.
        for (const std::string &option : test.options)
            args.push_back(option == "empty.txt" ? scratch.path(option) : option);

        const ProcessResult result = RunHost(args, 30000);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, test.status) << result.err;
        const std::string line = result.err.substr(0, result.err.find('\n'));
        EXPECT_TRUE(std::regex_search(line, std::regex(test.message))) << result.err;
        // The first line break must also be the last character, which rules out a second line and
        // an unfinished one. With no output at all both sides are npos and agree, so it is the
        // pattern above that catches a silent failure.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
        EXPECT_EQ(FileBytes(output), outputBefore) << "the output was touched";
        EXPECT_EQ(FileBytes(input), inputBefore) << "the input was touched";
        // Also catches a new output or temporary file under a name the test does not know.
        EXPECT_EQ(scratch.files(), filesBefore) << "a file was left behind";
    }
}

// A target that cannot be replaced (held open by another program) makes the
// write fail: the host says so, and both the target and the input survive.
TEST(HostNothingLost, AFailedWriteLeavesTheTargetAsItWas)
{
    ScratchDir scratch;
    const InputFiles inputs(scratch);
    const std::string output = scratch.path("held.bmp");
    WriteTextFile(output, kPreviousOutput);
    const std::vector<std::string> filesBefore = scratch.files();
    // Share mode 0 keeps everyone else from opening, replacing or deleting the file while this
    // handle is open.
    KernelHandle held(CreateFileA(output.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const ProcessResult result = RunFilterInHost("EXMPL_RAINT_RED", scratch.path("colour.bmp"), output);
    // Has to be closed before the checks, since the test could not read the target back either.
    held.reset();
    EXPECT_EQ(result.exitCode, 2u) << result.err;
    EXPECT_NE(result.err.find("cannot write '" + output + "'"), std::string::npos) << result.err;
    EXPECT_EQ(FileBytes(output), kPreviousOutput);
    EXPECT_EQ(scratch.files(), filesBefore) << "the temporary file was left behind";
}

// Plug-in authors look at their cancel path with --keep-partial: the status
// still says "cancelled", but what the filter left is written.
TEST(HostNothingLost, KeepPartialWritesWhatACancelledFilterLeft)
{
    ScratchDir scratch;
    const InputFiles inputs(scratch);
    const std::string output = scratch.path("out.bmp");
    WriteTextFile(output, kPreviousOutput);
    // Rows count from 0, so a cancel at row 1 of 3 comes after one painted row. The value 200 is
    // the colour the filter paints with.
    const ProcessResult result = RunFilterInHost("EXMPL_RAINT_COLOR", scratch.path("grey.bmp"), output,
                                                 {"--cancel-after", "2", "--keep-partial", "--param", "0=200"});
    EXPECT_EQ(result.exitCode, 5u) << result.err;
    EXPECT_EQ(result.err, "kelhost: cancelled at row 1 of 3; kept what the filter left in " + output + "\n");
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(output, out));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(*out.pixel(x, 0), 200) << "row 0 was painted before the cancel, column " << x;
        EXPECT_EQ(*out.pixel(x, 1), BYTE(x * 3 + 1)) << "row 1 was not, column " << x;
    }
}

} // namespace

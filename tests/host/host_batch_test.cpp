// Batch runs: every input in a kelhost process of its own, so that one
// file's crash neither stops the others nor hides their results.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Makes output comparable when several jobs end in an order that changes from run to run. The
// newline at the end of the text adds no empty line.
std::vector<std::string> SortedLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

void MakeImage(const std::string &path)
{
    WriteGreyImageFile(path, 3, 2, [](int x, int y) { return BYTE(x + 4 * y); });
}

TEST(HostBatch, ACrashInTheMiddleFileLeavesTheOthersWritten)
{
    // With one job, last.bmp can only be written if the batch goes on after the crash; with three,
    // the files may run side by side with it.
    for (const char *jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        ScratchDir scratch;
        for (const char *name : {"first.bmp", "crash.bmp", "last.bmp"})
            MakeImage(scratch.path(name));
        const std::string outDir = scratch.path("out");
        const ProcessResult result =
            RunHost({"run", TestPluginPath("fault_crash_if_named"), "TEST_FILTER", scratch.path("first.bmp"),
                     scratch.path("crash.bmp"), scratch.path("last.bmp"), "-O", outDir, "--format", "png", "-j", jobs});
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 3u) << "the worst status: " << result.out << result.err;
        // Lines come as files end, in any order; the crash line names the offset too.
        std::vector<std::string> lines = SortedLines(result.out);
        // Sorting puts the summary first, as its digit comes before the paths, and then crash,
        // first and last by name. That is why the crash line is at index 1 below.
        ASSERT_EQ(lines.size(), 4u) << result.out;
        const std::string crashLine = scratch.path("crash.bmp") +
                                      ": failed (status 3): the plug-in crashed: access violation writing "
                                      "0x00000000 at fault_crash_if_named.dll+0x";
        // Only the start is compared, since the offset in the DLL changes with each build. The
        // line is then replaced by a fixed text, so that the whole list can be compared at once.
        EXPECT_EQ(lines[1].substr(0, crashLine.size()), crashLine) << result.out;
        lines[1] = "(crash line)";
        const std::vector<std::string> expected = {
            "2 done, 0 refused, 1 failed",
            "(crash line)",
            scratch.path("first.bmp") + " -> " + outDir + "\\first.png: done",
            scratch.path("last.bmp") + " -> " + outDir + "\\last.png: done",
        };
        EXPECT_EQ(lines, expected) << result.out;
        // Sorting lost the order, so this goes back to the raw text. The search starts before the
        // final newline and finds the one that ends the line before: in "a\nb\n", of size 4, it
        // starts at 2, finds 1, and the text from 2 is "b\n".
        EXPECT_EQ(result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1), "2 done, 0 refused, 1 failed\n")
            << "the summary comes last";
        EXPECT_EQ(FileBytes(outDir + "\\first.png").substr(1, 3), "PNG");
        EXPECT_EQ(FileBytes(outDir + "\\last.png").substr(1, 3), "PNG");
        // The crashed file must leave no output, not even a partial one.
        EXPECT_FALSE(FileExists(outDir + "\\crash.png"));
        // RemoveDirectoryA removes only an empty folder, so the two outputs go first.
        DeleteFileA((outDir + "\\first.png").c_str());
        DeleteFileA((outDir + "\\last.png").c_str());
        RemoveDirectoryA(outDir.c_str());
    }
}

// A worker holds back the status lines of files that went well and printed
// nothing; one that then ends without a word is asked, through the memory it
// shares with the batch, which file it was on, so the files before it are
// counted done and the file after it gets a fresh worker.
TEST(HostBatch, AWorkerThatEndsWithoutAWordIsBlamedForTheFileItWasOn)
{
    ScratchDir scratch;
    // Three files before the one that vanishes have lines that may still be held back, and four
    // after it need a new worker. Both groups must end as done.
    const std::vector<std::string> names = {"1.bmp", "2.bmp", "3.bmp", "4-vanish.bmp",
                                            "5.bmp", "6.bmp", "7.bmp", "8.bmp"};
    std::vector<std::string> arguments = {"run", TestPluginPath("outcome_plugin"), "TEST_FILTER"};
    for (const std::string &name : names) {
        MakeImage(scratch.path(name));
        arguments.push_back(scratch.path(name));
    }
    const std::string outDir = scratch.path("out");
    // A braced list in a loop needs elements of one type, hence c_str(). The pointer stays good
    // because outDir is not changed while the loop runs.
    for (const char *option : {"-O", outDir.c_str(), "--format", "png", "-j", "1"})
        arguments.push_back(option);
    const ProcessResult result = RunHost(arguments);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3u) << result.out << result.err;
    for (const std::string &name : names) {
        const std::string stem = name.substr(0, name.rfind('.'));
        const bool vanishes = stem == "4-vanish";
        const std::string line = scratch.path(name) + (vanishes ? ": failed (status 3): the worker ended with no message"
                                                                : " -> " + outDir + "\\" + stem + ".png: done");
        // The newline is part of the search, so nothing may follow the message or ": done" on the
        // line.
        EXPECT_NE(result.out.find(line + "\n"), std::string::npos) << line << "\n" << result.out;
        EXPECT_EQ(FileExists(outDir + "\\" + stem + ".png"), !vanishes) << name;
    }
    // Seven is the three files before the lost one and the four after it; a held line that was
    // dropped, or a later file not run, would make it less.
    EXPECT_NE(result.out.find("7 done, 0 refused, 1 failed\n"), std::string::npos) << result.out;
}

// Two batches of one file each, so the batch's exit code is that file's own status: 1 for a
// refusal and 6 for a time-out. A refusal is counted apart from failures.
TEST(HostBatch, RefusalsAndTimeOutsAreCountedAndTheWorstStatusWins)
{
    ScratchDir scratch;
    MakeImage(scratch.path("grey.bmp"));
    const std::string outDir = scratch.path("out");
    const ProcessResult refused = RunHost({"run", PluginPath(), "EXMPL_VCL_TBITMAP", scratch.path("grey.bmp"), "-O", outDir});
    EXPECT_EQ(refused.exitCode, 1u) << refused.out;
    EXPECT_NE(refused.out.find("grey.bmp: refused (status 1): filter EXMPL_VCL_TBITMAP refused"), std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("0 done, 1 refused, 0 failed\n"), std::string::npos) << refused.out;

    // The filter is given by its number, and the message gives its name.
    const ProcessResult hung = RunHost({"run", TestPluginPath("fault_hang"), "0", scratch.path("grey.bmp"), "-O",
                                        outDir, "--timeout", "1"});
    EXPECT_EQ(hung.exitCode, 6u) << hung.out;
    EXPECT_NE(hung.out.find("grey.bmp: failed (status 6): timed out after 1 s running filter TEST_FILTER"),
              std::string::npos)
        << hung.out;
    // Both batches use this output folder, so the check covers the refused file as well as the one
    // that timed out.
    EXPECT_FALSE(FileExists(outDir + "\\grey.bmp"));
    RemoveDirectoryA(outDir.c_str());
}

// Windows' file names ignore case, so names that differ only in case are
// the same output too.
TEST(HostBatch, TwoInputsOfTheSameNameAndFormatAreRefusedBeforeAnythingRuns)
{
    // With --format png each pair ends at one path: same.bmp and same.png would both become
    // "out\same.png". The inputs themselves never clash, since their extensions differ.
    const struct {
        const char *name;
        const char *first;
        const char *second;
    } cases[] = {
        {"one name", "same.bmp", "same.png"},
        {"names in different case", "Photo.bmp", "photo.tif"},
        // The file system takes names in any case, beyond ASCII's letters too.
        {"names in different case beyond ASCII", "\xC3\x84rger.bmp", "\xC3\xA4RGER.png"}, // Ärger, äRGER
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        MakeImage(scratch.path(test.first));
        // The second file cannot be read as an image, so an error about its content instead of the
        // clash would show that the batch had begun to run.
        WriteTextFile(scratch.path(test.second), "not even an image");
        const ProcessResult result = RunHost({"run", PluginPath(), "0", scratch.path(test.first),
                                              scratch.path(test.second), "-O", scratch.path("out"), "--format", "png"});
        EXPECT_EQ(result.exitCode, 2u);
        EXPECT_NE(result.err.find("would both be written to"), std::string::npos) << result.err;
        // Nothing at all is printed on the standard output, not even a summary, and no output
        // folder is made.
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(FileExists(scratch.path("out")));
    }
}

} // namespace

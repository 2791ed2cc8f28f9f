// Batches as people run them over their folders, of a filter and of
// `convert`: wildcards that kelhost expands itself, -r with the layout and
// each input's format kept under a folder that did not exist, one JSON
// object a file, a dry run that writes nothing, shards that split a batch
// with each file run exactly once, the separator the user typed, and no
// empty folder left behind.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <filesystem>
#include <set>

namespace {

// EXMPL_CREATE_CNTRL shows "[Index] ONE" and leaves any picture as it is.
const char kFilter[] = "EXMPL_CREATE_CNTRL";

// The verbs that run a batch: a filter's, and a conversion's with no filter.
std::vector<std::vector<std::string>> BatchVerbs()
{
    // Each list is the start of a command line: a test copies it, appends inputs and options, and
    // reads the first word back to tell a filter's run from a conversion.
    return {{"run", PluginPath(), kFilter}, {"convert"}};
}

void MakeImage(const std::string &path)
{
    // The rows are 0, 1, 2 and 4, 5, 6, so no two of the six pixels are equal.
    WriteGreyImageFile(path, 3, 2, [](int x, int y) { return BYTE(x + 4 * y); });
}

// Every file below `folder`, as "sub\\name.ext" with its format's magic bytes
// after a space: "sub\\a.png PNG".
std::set<std::string> FilesBelow(const std::string &folder)
{
    std::set<std::string> found;
    // With an error code, opening a folder that is not there gives an empty walk instead of an
    // exception, so a missing root comes back as an empty set. The tests of removed folders count
    // on that.
    std::error_code error;
    const std::filesystem::path root = std::filesystem::u8path(folder);
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).u8string();
        const std::string bytes = FileBytes(entry.path().u8string());
        // A BMP starts with "BM"; a PNG has one byte before its letters, hence the offset of 1.
        // Other content puts its own bytes 1 to 3 into the entry, which then matches no expected
        // name, so a file with the right extension but the wrong format is noticed.
        found.insert(relative + " " + (bytes.substr(0, 2) == "BM" ? "BMP" : bytes.substr(1, 3)));
    }
    return found;
}

// a.bmp, b.png, notes.txt, sub\d.bmp, sub\deep\e.png
class BatchTree : public ::testing::Test {
protected:
    // googletest builds the fixture anew for each test, so what one test adds to the tree is not
    // there in the next. The order matters: CreateDirectoryA makes one level at a time, and a.bmp
    // must exist before it is converted.
    void SetUp() override
    {
        CreateDirectoryA(scratch.path("sub").c_str(), nullptr);
        CreateDirectoryA(scratch.path("sub\\deep").c_str(), nullptr);
        MakeImage(scratch.path("a.bmp"));
        ConvertInHost(scratch.path("a.bmp"), scratch.path("b.png"));
        MakeImage(scratch.path("sub\\d.bmp"));
        ConvertInHost(scratch.path("a.bmp"), scratch.path("sub\\deep\\e.png"));
        // Wildcards and -r must pass this file over, while a test that names it outright gets a
        // failed file.
        WriteTextFile(scratch.path("notes.txt"), "not an image");
    }
    // A PNG as kelhost writes it, from the BMP.
    void ConvertInHost(const std::string &from, const std::string &to)
    {
        // A fatal failure here returns from this helper only and SetUp goes on, but googletest
        // then skips the test's body, so no test runs on half a tree.
        ASSERT_EQ(RunFilterInHost(kFilter, from, to).exitCode, 0u) << to;
    }
    ScratchDir scratch;
};

// Runs every case once as a filter's batch and once as a conversion, and compares the tree that
// was written, then the printed lines. The output folder is removed after each case.
TEST_F(BatchTree, PatternsAndFoldersGiveTheirFilesWithTheLayoutAndFormatsKept)
{
    struct Case {
        const char *name;
        std::vector<std::string> inputs; // below the scratch folder
        bool recursive;
        std::set<std::string> outputs;   // below out\new\level
    };
    // The layout is kept from the last folder before the first wildcard: "sub\**" gives "d.bmp",
    // while "s*\*.bmp" gives "sub\d.bmp", since there the folder itself was matched. "**" also
    // stands for no folder at all, which is how b.png gets in. "?.PNG" finds b.png, and the output
    // has the file's own spelling, not the pattern's. The empty input is the scratch folder
    // itself.
    const Case cases[] = {
        {"star", {"*.bmp"}, false, {"a.bmp BMP"}},
        {"question mark, any case", {"?.PNG"}, false, {"b.png PNG"}},
        {"double star", {"**\\*.png"}, false, {"b.png PNG", "sub\\deep\\e.png PNG"}},
        {"double star at the end", {"sub\\**"}, false, {"d.bmp BMP", "deep\\e.png PNG"}},
        {"wildcard folder", {"s*\\*.bmp"}, false, {"sub\\d.bmp BMP"}},
        {"-r", {"sub"}, true, {"d.bmp BMP", "deep\\e.png PNG"}},
        {"-r skips what is no image", {""}, true,
         {"a.bmp BMP", "b.png PNG", "sub\\d.bmp BMP", "sub\\deep\\e.png PNG"}},
    };
    for (const std::vector<std::string> &verb : BatchVerbs()) {
        const bool filter = verb.front() == "run";
        for (const Case &test : cases) {
            SCOPED_TRACE(verb.front() + ": " + test.name);
            // None of the three levels exists, so the batch has to make them all.
            const std::string outDir = scratch.path("out\\new\\level");
            std::vector<std::string> args = verb;
            for (const std::string &input : test.inputs)
                args.push_back(scratch.path(input));
            // With two jobs the files may end in any order, so the checks below take each input's
            // name from its line rather than from the table.
            args.insert(args.end(), {"-O", outDir, "-j", "2"});
            if (test.recursive)
                args.push_back("-r");
            const ProcessResult result = RunHost(args);
            EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
            EXPECT_EQ(FilesBelow(outDir), test.outputs) << result.out << result.err;
            // Each file's box (the filter's) and its own line, then the summary.
            const std::vector<std::string> lines = OutputLines(result.out);
            const size_t perFile = filter ? 2 : 1;
            // Four files give 2 * 4 + 1 = 9 lines with a filter and 5 with convert. This has to be
            // fatal, as the loop below indexes by these counts.
            ASSERT_EQ(lines.size(), perFile * test.outputs.size() + 1) << result.out;
            // The bound leaves out the summary: with 9 lines and a step of 2, i is 0, 2, 4 and 6,
            // and the last line read is lines[7]. A file's box must stand directly before its own
            // result, even with two jobs.
            for (size_t i = 0; i + 1 < lines.size(); i += perFile) {
                const std::string &done = lines[i + perFile - 1];
                const std::string input = done.substr(0, done.find(" -> "));
                // Six is the length of ": done".
                EXPECT_EQ(done.substr(done.size() - 6), ": done") << result.out;
                if (filter) {
                    EXPECT_EQ(lines[i], input + ": [Index] ONE") << result.out;
                }
            }
            EXPECT_EQ(lines.back(), std::to_string(test.outputs.size()) + " done, 0 refused, 0 failed");
            // The output folder lies inside the tree that "**" and -r search, so images left in it
            // would become inputs of a later case.
            scratch.removeFolder("out");
        }
    }
}

// One bad name among good ones must stop the whole batch: status 2, a message on the error stream,
// nothing on the standard output and no output folder.
TEST_F(BatchTree, NamesThatGiveNoFileAreRefusedBeforeAnythingRuns)
{
    struct Case {
        const char *name;
        std::vector<std::string> inputs;
        std::string says;
    };
    // An option can stand among the inputs, as "-r" does in the last case, because the list is put
    // into the command line as it is. That case's text begins with the program's name and ends
    // with a newline, so it pins the whole message.
    const Case cases[] = {
        {"pattern matching nothing", {scratch.path("*.tif")}, "no image file matches"},
        {"folder without -r", {scratch.path("sub")}, "is a folder; use -r"},
        // Not a picture that failed: the command's own mistake.
        {"-r of a folder that is not there", {"-r", scratch.path("nofolder")},
         "kelhost: the folder '" + scratch.path("nofolder") + "' does not exist\n"},
    };
    for (const std::vector<std::string> &verb : BatchVerbs()) {
        for (const Case &test : cases) {
            SCOPED_TRACE(verb.front() + ": " + test.name);
            std::vector<std::string> args = verb;
            // A good image comes first, so a batch that began work before it had checked every
            // name would leave a result behind.
            args.push_back(scratch.path("a.bmp"));
            args.insert(args.end(), test.inputs.begin(), test.inputs.end());
            args.insert(args.end(), {"-O", scratch.path("out")});
            const ProcessResult result = RunHost(args);
            EXPECT_EQ(result.exitCode, 2u);
            EXPECT_NE(result.err.find(test.says), std::string::npos) << result.err;
            EXPECT_EQ(result.out, "");
            EXPECT_FALSE(FileExists(scratch.path("out")));
        }
    }
}

// Checks which folders are left after a failure: those the batch made and left empty must go, up
// to the topmost, while folders with results, and a folder that was there before, must stay.
TEST_F(BatchTree, AFailedFileLeavesNoEmptyFolderTheBatchMade)
{
    ASSERT_TRUE(CreateDirectoryA(scratch.path("sub\\bad").c_str(), nullptr));
    // The text is that of notes.txt, but under the name of an image -r takes it as an input and it
    // fails, where notes.txt is skipped.
    WriteTextFile(scratch.path("sub\\bad\\broken.png"), "not an image");
    ASSERT_TRUE(CreateDirectoryA(scratch.path("kept").c_str(), nullptr));
    struct Case {
        const char *name;
        std::vector<std::string> inputs;
        std::string outDir;
        std::set<std::string> outputs; // below outDir; an empty set: outDir is gone
        bool outDirStays;
    };
    const Case cases[] = {
        {"the only file failed", {scratch.path("sub\\bad\\broken.png")}, scratch.path("out\\new"), {}, false},
        {"a failed file's folder of the layout", {"-r", scratch.path("sub")}, scratch.path("out"),
         {"d.bmp BMP", "deep\\e.png PNG"}, true},
        {"a folder that was there before", {scratch.path("sub\\bad\\broken.png")}, scratch.path("kept\\"), {}, true},
    };
    for (const std::vector<std::string> &verb : BatchVerbs()) {
        for (const Case &test : cases) {
            SCOPED_TRACE(verb.front() + ": " + test.name);
            std::vector<std::string> args = verb;
            args.insert(args.end(), test.inputs.begin(), test.inputs.end());
            args.insert(args.end(), {"-O", test.outDir});
            const ProcessResult result = RunHost(args);
            // One failed file is enough for status 2, also in the case where two others were
            // written.
            EXPECT_EQ(result.exitCode, 2u) << result.out << result.err;
            EXPECT_EQ(FilesBelow(test.outDir), test.outputs);
            // FilesBelow gives the same empty set for a missing folder and for an empty one, so
            // this check tells them apart.
            EXPECT_EQ(FileExists(test.outDir), test.outDirStays);
            EXPECT_FALSE(FileExists(test.outDir + "\\bad")) << "the failed file's folder";
            // In the first case "out\new" goes and "out" above it must go too. In the second,
            // "out" holds two results and stays. In the third the results were meant for "kept",
            // so "out" was never made.
            EXPECT_EQ(FileExists(scratch.path("out")), test.outDirStays && test.outputs.size() != 0)
                << "every level the batch made goes";
            scratch.removeFolder("out");
        }
    }
}

TEST_F(BatchTree, JsonGivesAnObjectPerFileAndTheSummaryLast)
{
    // One job keeps the objects in the order of the inputs, which the fixed indexes below need.
    const ProcessResult result = RunHost({"run", PluginPath(), kFilter, scratch.path("a.bmp"),
                                          scratch.path("notes.txt"), "-O", scratch.path("out"), "-j", "1", "--json"});
    EXPECT_EQ(result.exitCode, 2u) << result.out << result.err;
    const std::vector<std::string> lines = OutputLines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    const nlohmann::json done = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(done["input"], scratch.path("a.bmp"));
    EXPECT_EQ(done["output"], scratch.path("out\\a.bmp"));
    EXPECT_EQ(done["status"], 0);
    EXPECT_EQ(done["statusName"], "done");
    // The box; the host's note on a filter that leaves the picture as it was
    // comes once, in the summary.
    EXPECT_EQ(done["messages"], nlohmann::json::array({"[Index] ONE"}));
    EXPECT_TRUE(done["seconds"].is_number());
    // A failed file has the same keys as a good one, but its output is null, and its one message
    // names the file.
    const nlohmann::json failed = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(failed["input"], scratch.path("notes.txt"));
    EXPECT_TRUE(failed["output"].is_null());
    EXPECT_EQ(failed["status"], 2);
    EXPECT_EQ(failed["statusName"], "error");
    ASSERT_EQ(failed["messages"].size(), 1u) << lines[1];
    EXPECT_NE(failed["messages"][0].get<std::string>().find("notes.txt"), std::string::npos) << lines[1];
    // The summary sits under a key of its own, which tells it from a file's object. Its status is
    // the batch's exit code.
    const nlohmann::json summary = nlohmann::json::parse(lines[2])["summary"];
    EXPECT_EQ(summary["files"], 2);
    EXPECT_EQ(summary["done"], 1);
    EXPECT_EQ(summary["failed"], 1);
    EXPECT_EQ(summary["status"], 2);
    EXPECT_EQ(summary["statusName"], "error");
    // Pairs that begin with a string make a JSON object. The count is 1, not 2, because notes.txt
    // failed and has no picture that was left unchanged.
    const nlohmann::json note = {
        {"note", "EXMPL_CREATE_CNTRL left the picture unchanged"}, {"files", 1}, {"first", scratch.path("a.bmp")}};
    EXPECT_EQ(summary["notes"], nlohmann::json::array({note}));
}

// With --quiet, neither the box nor the "done" line of a.bmp is printed, but the file is still
// written and counted in the summary.
TEST_F(BatchTree, QuietPrintsOnlyFailuresAndTheSummary)
{
    const ProcessResult result = RunHost({"run", PluginPath(), kFilter, scratch.path("a.bmp"),
                                          scratch.path("notes.txt"), "-O", scratch.path("out"), "--quiet"});
    EXPECT_EQ(result.exitCode, 2u);
    const std::vector<std::string> lines = OutputLines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    // The reason after the status is left open; path() serves here only to put the scratch folder
    // before the text.
    EXPECT_EQ(lines[0].substr(0, scratch.path("notes.txt: failed (status 2): ").size()),
              scratch.path("notes.txt: failed (status 2): "));
    EXPECT_EQ(lines[1], "1 done, 0 refused, 1 failed");
    EXPECT_TRUE(FileExists(scratch.path("out\\a.bmp")));
}

TEST_F(BatchTree, ADryRunPrintsTheOutputsAndWritesNothing)
{
    const std::string outDir = scratch.path("out\\two");
    const ProcessResult result =
        RunHost({"run", PluginPath(), kFilter, scratch.path("**\\*.png"), "-O", outDir, "--format", "tif", "--dry-run"});
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    // The whole list is compared, so the order counts as well: b.png comes before the file in the
    // subfolder. The new format changes the extension and leaves the layout alone.
    const std::vector<std::string> expected = {
        scratch.path("b.png") + " -> " + outDir + "\\b.tif",
        scratch.path("sub\\deep\\e.png") + " -> " + outDir + "\\sub\\deep\\e.tif",
        "2 files would be written; nothing ran",
    };
    EXPECT_EQ(OutputLines(result.out), expected);
    EXPECT_FALSE(FileExists(scratch.path("out")));
}

// A separator in the -O folder decides for every path printed; without one there, a separator
// typed in an input decides; with none at all it is '/'. So "sub\d.bmp" with "-O out/x" prints as
// "sub/d.bmp -> out/x/d.bmp".
TEST_F(BatchTree, PathsPrintWithTheSeparatorTheUserTyped)
{
    struct Case {
        const char *name;
        std::vector<std::string> inputs; // run in the scratch folder
        std::string outDir;
        std::vector<std::string> lines;  // of the dry run, but its count
    };
    const Case cases[] = {
        {"'/' in the folder", {"a.bmp", "sub\\d.bmp"}, "out/x", {"a.bmp -> out/x/a.bmp", "sub/d.bmp -> out/x/d.bmp"}},
        {"'\\' in the folder", {"sub/d.bmp"}, "out\\x", {"sub\\d.bmp -> out\\x\\d.bmp"}},
        {"none in the folder, '/' in a name", {"a.bmp", "sub/deep/*.png"}, "out",
         {"a.bmp -> out/a.bmp", "sub/deep/e.png -> out/e.png"}},
        // Under Wine people type '/', as their shell's own paths have.
        {"none typed at all", {"a.bmp"}, "out", {"a.bmp -> out/a.bmp"}},
        {"none typed, -r", {"-r", "sub"}, "out", {"sub/d.bmp -> out/d.bmp", "sub/deep/e.png -> out/deep/e.png"}},
    };
    for (const std::vector<std::string> &verb : BatchVerbs()) {
        for (const Case &test : cases) {
            SCOPED_TRACE(verb.front() + ": " + test.name);
            std::vector<std::string> args = verb;
            args.insert(args.end(), test.inputs.begin(), test.inputs.end());
            args.insert(args.end(), {"-O", test.outDir, "--dry-run"});
            // The program runs in the scratch folder so that the inputs can be relative: a full
            // path would bring separators of its own and hide the cases where none was typed.
            const ProcessResult result = RunProgramIn(scratch.path(""), BuildOutputDir() + "kelhost.exe", args);
            EXPECT_EQ(result.exitCode, 0u) << result.err;
            std::vector<std::string> lines = OutputLines(result.out);
            // Taking the last element of an empty vector is undefined, so this must be fatal. The
            // line taken off is the count of files.
            ASSERT_FALSE(lines.empty());
            lines.pop_back();
            EXPECT_EQ(lines, test.lines);
        }
    }
}

TEST(HostBatchShards, ThreeShardsOfTenFilesRunEachFileExactlyOnce)
{
    ScratchDir scratch;
    std::set<std::string> all;
    for (int i = 0; i < 10; ++i) {
        const std::string name = scratch.path("file" + std::to_string(i) + ".bmp");
        MakeImage(name);
        all.insert(name);
    }
    for (const std::vector<std::string> &verb : BatchVerbs()) {
        // A multiset, because a plain set would hide a file that two shards both ran.
        std::multiset<std::string> ran;
        for (const char *shard : {"1/3", "2/3", "3/3"}) {
            SCOPED_TRACE(verb.front() + " " + shard);
            std::vector<std::string> args = verb;
            args.insert(args.end(),
                        {scratch.path("*.bmp"), "-O", scratch.path("out"), "--json", "--shard", shard, "-j", "4"});
            const ProcessResult result = RunHost(args);
            EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
            std::vector<std::string> lines = OutputLines(result.out);
            ASSERT_FALSE(lines.empty());
            const size_t files = nlohmann::json::parse(lines.back())["summary"]["files"];
            // Ten files in three shards make 4, 3 and 3: the first takes files 0, 3, 6 and 9, the
            // second 1, 4 and 7, the third 2, 5 and 8.
            EXPECT_EQ(files, shard[0] == '1' ? 4u : 3u) << "every third file from the shard's own";
            // The summary has no "input" to read, so it is taken off before the loop.
            lines.pop_back();
            for (const std::string &line : lines)
                ran.insert(nlohmann::json::parse(line)["input"].get<std::string>());
        }
        EXPECT_EQ(ran, std::multiset<std::string>(all.begin(), all.end()));
        EXPECT_EQ(scratch.files().size(), 10u);
        scratch.removeFolder("out");
    }
}

} // namespace

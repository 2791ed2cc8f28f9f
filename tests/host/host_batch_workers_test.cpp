// A batch's workers: each loads the plug-in once and takes file after file;
// a file that crashes, hangs or ends the process fails alone with its own
// status, a file that leaks gets its worker recycled, and every fault is
// followed by a fresh worker, so the files after it come out right. The
// "who" files name the process that ran them.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

struct File {
    const char *name; // the name outcome_plugin.dll reads the outcome from
    int status;
};

// In the order they run: one worker, one file at a time.
const File kFiles[] = {
    {"who-a.bmp", 0}, {"who-b.bmp", 0}, {"crash.bmp", 3}, {"who-c.bmp", 0}, {"hang.bmp", 6}, {"who-d.bmp", 0},
    {"exit.bmp", 3},  {"who-e.bmp", 0}, {"leak.bmp", 0},  {"who-f.bmp", 0}, {"done.bmp", 0},
};

BYTE Ramp(int x, int y)
{
    return BYTE(x + 4 * y);
}

std::string ProcessOf(const nlohmann::json &line)
{
    const std::string box = line["messages"].at(0);
    const std::string start = "[process] ";
    EXPECT_EQ(box.substr(0, start.size()), start) << line.dump();
    return box.substr(start.size());
}

TEST(HostBatchWorkers, EachFaultFailsItsFileAloneAndTheNextFileGetsAFreshWorker)
{
    ScratchDir scratch;
    std::vector<std::string> args = {"run", TestPluginPath("outcome_plugin"), "TEST_FILTER"};
    for (const File &file : kFiles) {
        WriteGreyImageFile(scratch.path(file.name), 3, 2, Ramp);
        args.push_back(scratch.path(file.name));
    }
    args.insert(args.end(), {"-O", scratch.path("out"), "-j", "1", "--timeout", "2", "--json"});
    const ProcessResult result = RunHost(args);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3u) << result.out << result.err;
    const std::vector<std::string> lines = OutputLines(result.out);
    ASSERT_EQ(lines.size(), std::size(kFiles) + 1) << result.out;

    std::map<std::string, std::string> process; // "who" file to the process that ran it
    for (size_t i = 0; i < std::size(kFiles); ++i) {
        const File &file = kFiles[i];
        SCOPED_TRACE(file.name);
        const nlohmann::json line = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(line["input"], scratch.path(file.name));
        EXPECT_EQ(line["status"], file.status) << lines[i];
        const std::string output = scratch.path("out\\") + file.name;
        ImageFile written;
        if (file.status != 0) {
            EXPECT_FALSE(FileExists(output));
            continue;
        }
        ASSERT_TRUE(ReadImageFile(output, written));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(*written.pixel(x, y), Ramp(x, y)) << x << "," << y;
        if (std::string(file.name).rfind("who", 0) == 0)
            process[file.name] = ProcessOf(line);
    }
    EXPECT_EQ(process["who-a.bmp"], process["who-b.bmp"]) << "one worker takes file after file";
    EXPECT_NE(process["who-b.bmp"], process["who-c.bmp"]) << "a fresh worker after the crash";
    EXPECT_NE(process["who-c.bmp"], process["who-d.bmp"]) << "a fresh worker after the hang";
    EXPECT_NE(process["who-d.bmp"], process["who-e.bmp"]) << "a fresh worker after the end of the process";
    EXPECT_NE(process["who-e.bmp"], process["who-f.bmp"]) << "a fresh worker after the leak";
    EXPECT_EQ(nlohmann::json::parse(lines.back())["summary"]["failed"], 3);
}

// Workers side by side each show their plug-in's boxes on one desktop: each
// file's line holds the one box its own run showed, never another worker's.
TEST(HostBatchWorkers, EachFileHasOnlyTheBoxItsOwnRunShowed)
{
    ScratchDir scratch;
    std::vector<std::string> args = {"run", TestPluginPath("outcome_plugin"), "TEST_FILTER"};
    for (int i = 0; i < 24; ++i) {
        const std::string name = scratch.path("who-" + std::to_string(i) + ".bmp");
        WriteGreyImageFile(name, 3, 2, Ramp);
        args.push_back(name);
    }
    args.insert(args.end(), {"-O", scratch.path("out"), "-j", "6", "--json"});
    const ProcessResult result = RunHost(args);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<std::string> lines = OutputLines(result.out);
    ASSERT_EQ(lines.size(), 25u) << result.out;
    lines.pop_back();
    for (const std::string &text : lines) {
        const nlohmann::json line = nlohmann::json::parse(text);
        SCOPED_TRACE(line["input"].get<std::string>());
        const auto boxes = std::count_if(line["messages"].begin(), line["messages"].end(), [](const nlohmann::json &message) {
            return message.get<std::string>().rfind("[process] ", 0) == 0;
        });
        EXPECT_EQ(boxes, 1) << text;
    }
}

// One worker takes every file, and each file's dialog of the plug-in's own
// is closed, and said in that file's line, however many files came before.
TEST(HostBatchWorkers, EachFilesDialogIsClosedAndSaidInItsOwnLine)
{
    ScratchDir scratch;
    std::vector<std::string> args = {"run", TestPluginPath("outcome_plugin"), "TEST_FILTER"};
    for (const char *name : {"dialog-a.bmp", "plain.bmp", "dialog-b.bmp", "dialog-c.bmp"}) {
        WriteGreyImageFile(scratch.path(name), 3, 2, Ramp);
        args.push_back(scratch.path(name));
    }
    args.insert(args.end(), {"-O", scratch.path("out"), "-j", "1", "--timeout", "20", "--json"});
    const ProcessResult result = RunHost(args);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<std::string> lines = OutputLines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    lines.pop_back();
    for (const std::string &text : lines) {
        const nlohmann::json line = nlohmann::json::parse(text);
        const std::string input = line["input"];
        SCOPED_TRACE(input);
        EXPECT_EQ(line["status"], 0) << text;
        const bool dialog = input.find("dialog-") != std::string::npos;
        EXPECT_EQ(line["messages"], dialog ? nlohmann::json::array({"closed a window without a title, which the plug-in opened"})
                                           : nlohmann::json::array())
            << text;
    }
}

} // namespace

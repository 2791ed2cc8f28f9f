// A batch hands each worker its request as a line of JSON: every field of
// the request comes back as it went, whatever the file names hold, and a
// worker's request is the batch's own but for what each file's line says.
#include "cli/batch_worker.h"
#include "cli/command_line.h"
#include "cli/field_count.h"
#include "cli/request_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

// The count the serialisation holds itself to, on records of the kinds of
// field a request has.
struct Plain {
    int a;
    unsigned b;
};
struct Mixed {
    ImageFormat format = ImageFormat::Png;
    std::string text;
    std::optional<std::string> maybe;
    std::optional<ImageFormat> maybeFormat;
    std::vector<Plain> list;
    Plain nested;
    double real = 0.5;
};
static_assert(FieldCount<Plain>() == 2, "two plain fields");
static_assert(FieldCount<Mixed>() == 7, "strings, optionals, a list and a nested record are one field each");
static_assert(FieldCount<RunRequest>() > 10, "the run is counted whole");
static_assert(FieldCount<HostRequest>() > 10, "the request is counted whole, its run as one field");

// A request that differs from the default in every field, with names that
// a command line or a pipe could mangle.
HostRequest EveryFieldSet()
{
    HostRequest request;
    request.action = HostAction::Batch;
    request.pluginPath = "C:\\Plug-ins\\kelexample \"two\".dll";
    request.timeoutSeconds = 7;
    request.interactive = true;
    request.json = true;
    request.filter = "exmpl_rot_90_deg+1";
    request.inputs = {"a.png", "dir/\xC3\xA4 b.tif", "*.jpg"};
    request.outputPath = "out\t\xE6\x97\xA5\xE6\x9C\xAC.png";
    request.outputDir = "O\\";
    request.outputFormat = ImageFormat::Tiff;
    request.jobs = 3;
    request.recursive = true;
    request.quiet = true;
    request.dryRun = true;
    request.shardIndex = 2;
    request.shardCount = 5;
    request.quality = 55;
    request.lossless = true;
    request.keepPartial = true;
    request.strip = true;
    request.autoOrient = true;
    request.dialog = true;
    request.chooseWord = "TWO\nlines";
    request.cancelAfter = 4;
    request.params = {{0, -5}, {2, INT_MAX}, {7, INT_MIN}};
    request.selection = {SelectionKind::Mask, -1, 2, 3, 4, "mask \xF0\x9F\x98\x80.png"};
    request.check.plugin = "p.dll";
    request.check.jsonPath = "-";
    request.check.junitPath = "j.xml";
    request.check.seed = 9;
    request.check.runs = 3;
    request.check.timeoutSeconds = 0.1;
    request.check.filter = "EXMPL_RAINT_RED";
    request.check.strict = true;
    request.check.listCodes = true;
    return request;
}

// The fields, by their path in the JSON, whose value in `set` is still the
// one in `defaults`.
void CollectUnset(const nlohmann::json &set, const nlohmann::json &defaults, const std::string &path,
                  std::vector<std::string> &unset)
{
    if (!defaults.is_object()) {
        if (set == defaults)
            unset.push_back(path);
        return;
    }
    for (auto field = defaults.begin(); field != defaults.end(); ++field)
        CollectUnset(set.at(field.key()), field.value(), path + "/" + field.key(), unset);
}

nlohmann::json Parsed(const std::string &line)
{
    return nlohmann::json::parse(line);
}

HostRequest ParsedCommandLine(std::vector<std::string> args)
{
    args.insert(args.begin(), "kelhost");
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(&arg[0]);
    HostRequest request;
    int exitCode = -1;
    EXPECT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), request, exitCode));
    return request;
}

TEST(RequestJson, EveryFieldComesBackAsItWent)
{
    const HostRequest sent = EveryFieldSet();
    // Every field the JSON has is set above, so that none can pass unseen
    // by having its default at both ends.
    std::vector<std::string> unset;
    CollectUnset(Parsed(RequestToJson(sent)), Parsed(RequestToJson(HostRequest())), "", unset);
    EXPECT_TRUE(unset.empty()) << "give these a value other than the default here: "
                               << testing::PrintToString(unset);

    HostRequest received;
    std::string error;
    ASSERT_TRUE(RequestFromJson(RequestToJson(sent), received, error)) << error;
    EXPECT_EQ(Parsed(RequestToJson(received)), Parsed(RequestToJson(sent)));
    // The kinds of value, read back as themselves.
    EXPECT_EQ(received.action, HostAction::Batch);
    EXPECT_EQ(received.outputPath, sent.outputPath);
    EXPECT_EQ(received.inputs, sent.inputs);
    EXPECT_EQ(received.outputFormat, std::optional<ImageFormat>(ImageFormat::Tiff));
    ASSERT_EQ(received.params.size(), 3u);
    EXPECT_EQ(received.params[2].index, 7u);
    EXPECT_EQ(received.params[2].value, INT_MIN);
    EXPECT_EQ(received.selection.kind, SelectionKind::Mask);
    EXPECT_EQ(received.selection.x, -1);
    EXPECT_EQ(received.selection.path, sent.selection.path);
    EXPECT_EQ(received.check.timeoutSeconds, 0.1);
    EXPECT_EQ(received.check.junitPath, std::optional<std::string>("j.xml"));
}

TEST(RequestJson, AbsentValuesStayAbsent)
{
    HostRequest received = EveryFieldSet();
    std::string error;
    ASSERT_TRUE(RequestFromJson(RequestToJson(HostRequest()), received, error)) << error;
    EXPECT_FALSE(received.outputFormat);
    EXPECT_FALSE(received.check.jsonPath);
    EXPECT_FALSE(received.check.filter);
    EXPECT_TRUE(received.params.empty());
    EXPECT_EQ(received.selection.kind, SelectionKind::None);
}

// One line, in ASCII: what a worker reads with one getline, whatever code
// page or line ends lie between.
TEST(RequestJson, IsOneLineOfAscii)
{
    const std::string line = RequestToJson(EveryFieldSet());
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    for (const char c : line)
        ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80) << line;
}

TEST(RequestJson, WhatIsNotARequestIsRefusedWithAReason)
{
    nlohmann::json missing = Parsed(RequestToJson(HostRequest()));
    missing.erase("quality");
    nlohmann::json wrongType = Parsed(RequestToJson(HostRequest()));
    wrongType["selection"]["x"] = "ten";
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "run p.dll F - -o worker.bmp"},
        {"cut short", RequestToJson(HostRequest()).substr(0, 40)},
        {"a field missing", missing.dump()},
        {"a field of the wrong type", wrongType.dump()},
        {"not an object", "[1,2,3]"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        HostRequest request;
        std::string error;
        EXPECT_FALSE(RequestFromJson(test.text, request, error));
        EXPECT_FALSE(error.empty());
    }
}

// What the user typed reaches every worker: its request is the batch's own,
// a one-file run of the filter or a conversion, with no inputs and no
// output folder, since each file's line names both.
TEST(RequestJson, AWorkerGetsTheBatchsRequestAsAOneFileRun)
{
    const struct {
        const char *name;
        std::vector<std::string> args;
        HostAction workerAction;
    } cases[] = {
        {"a filter with every run option",
         {"run", "p.dll", "EXMPL_RAINT_COLOR", "a.bmp", "dir", "-O", "out", "--format", "png", "-j", "2", "-r",
          "--json", "--quiet", "--shard", "2/3", "--quality", "40", "--param", "0=60", "--param", "3=-1",
          "--select", "1,2,3,4", "--cancel-after", "9", "--keep-partial", "--auto-orient", "--strip", "--timeout",
          "12"},
         HostAction::Run},
        {"a filter with a mask", {"run", "p.dll", "0", "a.bmp", "-O", "out", "--mask", "m \xC3\xA4.png"},
         HostAction::Run},
        {"a filter with points", {"run", "p.dll", "0", "a.bmp", "-O", "out", "--points", "p.txt"}, HostAction::Run},
        {"a conversion",
         {"convert", "a.bmp", "b.png", "-O", "out", "--format", "jpg", "--quality", "30", "--strip", "--auto-orient"},
         HostAction::Convert},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const HostRequest batch = ParsedCommandLine(test.args);
        ASSERT_EQ(batch.action, HostAction::Batch);
        HostRequest worker;
        std::string error;
        ASSERT_TRUE(RequestFromJson(BatchWorkerRequest(batch), worker, error)) << error;
        EXPECT_EQ(worker.action, test.workerAction);
        EXPECT_TRUE(worker.inputs.empty());
        EXPECT_TRUE(worker.outputDir.empty());
        HostRequest expected = batch;
        expected.action = test.workerAction;
        expected.inputs.clear();
        expected.outputDir.clear();
        EXPECT_EQ(Parsed(RequestToJson(worker)), Parsed(RequestToJson(expected)));
    }
}

} // namespace

// kelhost's command line as a user meets it: list (text and JSON) and
// about, help and version, usage errors, filter ids, line ends, and the
// README's table of exit statuses.
#include "exit_status.h"
#include "host_process.h"
#include "image_file.h"
#include "plugin_under_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace {

// How kelhost turns down a plug-in or a command line: status 2, nothing on
// stdout, and one line on stderr that starts "kelhost: " and has `message`.
void ExpectOneLineError(const ProcessResult &result, const std::string &message)
{
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.find("kelhost: "), 0u) << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
}

TEST(HostList, PrintsEachFilterWithItsParametersAndDialogHooks)
{
    const ProcessResult result = RunHost({"list", PluginPath()});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.out,
              "KELPO Filter Example (GRANITE)\n"
              "0\tEXMPL_RAINT_RED\t24bpp Image - Paint in red\tdialog hooks: no\n"
              "1\tEXMPL_RAINT_COLOR\tGray Image - Paint in Color\tdialog hooks: no\n"
              "\tparameter 0: Color Value: default 255, range 0 to 255\n"
              "2\tEXMPL_NEW_PAL_IMG\t8bpp - New paletted image\tdialog hooks: no\n"
              "3\tEXMPL_CREATE_CNTRL\tCreate custom controls\tdialog hooks: yes\n"
              "4\tEXMPL_ROT_90_DEG\tRotate image by 90 degrees\tdialog hooks: no\n"
              "5\tEXMPL_VCL_TBITMAP\tVCL TBitmap Example\tdialog hooks: no\n");
}

TEST(HostList, JsonListingParsesAndDescribesEveryFilter)
{
    const ProcessResult result = RunHost({"list", PluginPath(), "--json"});
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    const nlohmann::json listing = nlohmann::json::parse(result.out, nullptr, false);
    ASSERT_FALSE(listing.is_discarded()) << result.out;
    EXPECT_EQ(listing["plugin"]["name"], "KELPO Filter Example (GRANITE)");
    const nlohmann::json &filters = listing["filters"];
    ASSERT_EQ(filters.size(), 6u) << result.out;
    const char *ids[] = {"EXMPL_RAINT_RED",    "EXMPL_RAINT_COLOR", "EXMPL_NEW_PAL_IMG",
                         "EXMPL_CREATE_CNTRL", "EXMPL_ROT_90_DEG",  "EXMPL_VCL_TBITMAP"};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(filters[i]["index"], i);
        EXPECT_EQ(filters[i]["id"], ids[i]);
        EXPECT_EQ(filters[i]["name"], Plugin().filterHeader(static_cast<uint32_t>(i)).name);
        EXPECT_EQ(filters[i]["dialogHooks"], i == 3);
        EXPECT_EQ(filters[i]["parameters"].size(), i == 1 ? 1u : 0u);
    }
    const nlohmann::json expected = {{"label", "Color Value:"}, {"default", 255}, {"min", 0}, {"max", 255}};
    EXPECT_EQ(filters[1]["parameters"][0], expected) << filters[1]["parameters"][0].dump();
}

TEST(HostAbout, AnswersTheAboutBoxAndPrintsIt)
{
    const ProcessResult result = RunHost({"about", PluginPath()});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.out, "[About Plug-in] KELPO Filter Example (BASALT)\n");
}

TEST(HostList, RefusesFilesThatAreNotPlugins)
{
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    ScratchDir scratch;
    WriteTextFile(scratch.path("fake.dll"), "not a library at all");
    const struct {
        const char *name;
        std::string plugin;
        const char *message;
    } cases[] = {
        {"missing file", scratch.path("no-such-plugin.dll"), "cannot find plug-in"},
        {"not a DLL", scratch.path("fake.dll"), "cannot load"},
        {"a DLL of another kind", std::string(system) + "\\version.dll", "is not a KELPO filter plug-in"},
        {"a program", BuildOutputDir() + "kelhost.exe", "is not a KELPO filter plug-in"},
        {"kelGetFilter gives null", TestPluginPath("fault_null_filter"),
         "kelGetFilter(0) gives 0x00000000 while the descriptor of TEST_FILTER names 0x"},
        {"kelGetFilter gives another procedure", TestPluginPath("fault_other_filter"),
         "while the descriptor of TEST_FILTER names"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        for (const char *command : {"list", "about"})
            ExpectOneLineError(RunHost({command, test.plugin}), test.message);
    }
}

TEST(HostList, ALibraryEntryThatNeverReturnsEndsAtTheTimeout)
{
    for (const char *command : {"list", "about"}) {
        SCOPED_TRACE(command);
        const ProcessResult result = RunHost({command, TestPluginPath("fault_hang_on_load"), "--timeout", "1"}, 30000);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 6u);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("kelhost: timed out after 1 s loading the plug-in"), std::string::npos) << result.err;
    }
}

TEST(HostHelp, HelpAndVersionGoToStdoutWithStatus0)
{
    const struct {
        std::vector<std::string> args;
        const char *expected;
    } cases[] = {
        {{"--help"}, "Usage: kelhost [OPTIONS] SUBCOMMAND"},
        {{"-h"}, "Usage: kelhost [OPTIONS] SUBCOMMAND"},
        {{"help"}, "Usage: kelhost [OPTIONS] SUBCOMMAND"},
        {{"help", "run"}, "Usage: kelhost run [OPTIONS] PLUGIN FILTER INPUT..."},
        {{"run", "--help"}, "Usage: kelhost run [OPTIONS] PLUGIN FILTER INPUT..."},
        {{"list", "--help"}, "Usage: kelhost list [OPTIONS] PLUGIN"},
        {{"help", "about"}, "Usage: kelhost about [OPTIONS] PLUGIN"},
        {{"--version"}, "kelhost " KELHOST_VERSION "\n"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.args[0] + (test.args.size() > 1 ? " " + test.args[1] : ""));
        const ProcessResult result = RunHost(test.args);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find(test.expected), std::string::npos) << result.out;
    }
}

TEST(HostUsage, BadCommandLinesGiveOneLineWithAHintAndStatus2)
{
    const struct {
        const char *name;
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {"nothing", {}, "A subcommand is required; see 'kelhost --help'"},
        {"no plug-in", {"list"}, "PLUGIN is required; see 'kelhost list --help'"},
        {"unknown verb", {"frobnicate", PluginPath()}, "unknown verb 'frobnicate'"},
        {"extra argument", {"list", PluginPath(), "extra"}, "extra; see 'kelhost list --help'"},
        {"run without an input", {"run", PluginPath(), "0"}, "INPUT is required"},
        {"help on no verb", {"help", "frobnicate"}, "help: no verb 'frobnicate'"},
        {"unknown option", {"run", PluginPath(), "0", "in.bmp", "-o", "out.bmp", "--bogus"}, "--bogus"},
        {"bad --timeout", {"list", PluginPath(), "--timeout", "soon"}, "--timeout"},
        {"bad --quality", {"run", PluginPath(), "0", "in.bmp", "-o", "out.jpg", "--quality", "101"}, "--quality"},
        {"-o with two inputs", {"run", PluginPath(), "0", "a.bmp", "b.bmp", "-o", "out.bmp"}, "use -O OUTDIR"},
        {"-o and -O", {"run", PluginPath(), "0", "a.bmp", "-o", "out.bmp", "-O", "dir"}, "cannot be used together"},
        {"no output", {"run", PluginPath(), "0", "a.bmp"}, "run needs an output: -o OUTPUT or -O OUTDIR"},
        {"--format without -O", {"run", PluginPath(), "0", "a.bmp", "-o", "o.bmp", "--format", "png"}, "go with -O"},
        {"unknown --format", {"run", PluginPath(), "0", "a.bmp", "-O", "dir", "--format", "gif"}, "--format"},
        {"--dialog in a batch", {"run", PluginPath(), "1", "a.bmp", "-O", "dir", "--dialog"}, "need a single run"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ExpectOneLineError(RunHost(test.args), test.message);
    }
}

TEST(HostFilterIds, MatchInAnyCaseAndATypoGetsTheNearestId)
{
    ScratchDir scratch;
    const std::string grey = scratch.path("in.bmp");
    WriteGreyImageFile(grey, 3, 2, [](int x, int y) { return BYTE(x + y); });
    const ProcessResult lower = RunFilterInHost("exmpl_raint_red", grey, scratch.path("out.bmp"));
    EXPECT_EQ(lower.exitCode, 0u) << lower.err;

    const ProcessResult typo = RunFilterInHost("EXMPL_RAINT_RDE", grey, scratch.path("typo.bmp"));
    EXPECT_EQ(typo.exitCode, 2u);
    EXPECT_EQ(typo.err,
              "kelhost: the plug-in has no filter 'EXMPL_RAINT_RDE'; did you mean EXMPL_RAINT_RED? Its filters: "
              "EXMPL_RAINT_RED, EXMPL_RAINT_COLOR, EXMPL_NEW_PAL_IMG, EXMPL_CREATE_CNTRL, EXMPL_ROT_90_DEG, "
              "EXMPL_VCL_TBITMAP (or an index from 0)\n");
    const ProcessResult distant = RunFilterInHost("SHARPEN", grey, scratch.path("far.bmp"));
    EXPECT_EQ(distant.exitCode, 2u);
    EXPECT_EQ(distant.err.find("did you mean"), std::string::npos) << distant.err;
    EXPECT_FALSE(FileExists(scratch.path("typo.bmp")));
}

TEST(HostOutput, LinesEndInLineFeedsAlone)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"list", PluginPath()}, {"--help"}, {"about", PluginPath()}, {"list"}}) {
        SCOPED_TRACE(args[0]);
        const ProcessResult result = RunHost(args);
        EXPECT_FALSE(result.out.empty() && result.err.empty());
        EXPECT_EQ(result.out.find('\r'), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find('\r'), std::string::npos) << result.err;
    }
}

// The README's table of exit statuses is the host's own, row for row.
TEST(HostStatuses, TheReadmeTableIsTheHostsTable)
{
    std::ifstream file(KELPO_README_PATH, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << KELPO_README_PATH;
    const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const ProcessResult help = RunHost({"--help"});
    for (const ExitStatusInfo &info : kExitStatuses) {
        const std::string row = "| " + std::to_string(ToExitCode(info.status)) + " | " + info.meaning + " |";
        EXPECT_NE(readme.find(row + "\n"), std::string::npos) << "missing from the README: " << row;
        const std::string line = "  " + std::to_string(ToExitCode(info.status)) + "  " + info.meaning + "\n";
        EXPECT_NE(help.out.find(line), std::string::npos) << "missing from --help: " << line;
    }
}

} // namespace

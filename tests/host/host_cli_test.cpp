// kelhost's command line as a user meets it: list (text and JSON), about and
// a run, help and version, usage errors, filter ids, line ends, and the
// reference page's table of exit statuses. The plug-in is the host test plug-in, so
// that these pin what the host does and not the example's filters.
#include "run/exit_status.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// How kelhost turns down a plug-in or a command line: status 2, nothing on
// stdout, and one line on stderr that starts "kelhost: " and has `message`.
void ExpectOneLineError(const ProcessResult &result, const std::string &message)
{
    // These are EXPECTs, so one call reports each way in which a result differs, with stderr shown
    // beside the failed text checks.
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.find("kelhost: "), 0u) << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    // The first line feed must be the last character, which rules out both a second line and a
    // missing line end. With empty text both sides would wrap to the same value; the check for the
    // "kelhost: " prefix is what fails then.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
}

// The host's listings and About of a plug-in written in C with its own
// records (tests/plugins/host_test_plugin.c), so that they pin the host's
// reading of the interface and not the example plug-in's filters.
std::string HostTestPlugin()
{
    return TestPluginPath("host_test_plugin");
}

TEST(HostList, PrintsEachFilterWithItsParametersAndDialogHooks)
{
    const ProcessResult result = RunHost({"list", HostTestPlugin()});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    // The whole text is compared, so the tabs and the order by index are pinned as well. The three
    // filters cover a labelled parameter, one without a label and with a negative range, and none
    // at all, which gives no parameter line.
    EXPECT_EQ(result.out,
              "KELPO host test plug-in\n"
              "0\tHOSTTEST_FILL\tFill with the level\tdialog hooks: no\n"
              "\tparameter 0: Level: default 7, range 0 to 255\n"
              "1\tHOSTTEST_HOOKS\tWith dialog hooks\tdialog hooks: yes\n"
              "\tparameter 0: (no label) default -3, range -10 to 10\n"
              "2\tHOSTTEST_PLAIN\tWithout parameters\tdialog hooks: no\n");
}

TEST(HostList, JsonListingParsesAndDescribesEveryFilter)
{
    const ProcessResult result = RunHost({"list", HostTestPlugin(), "--json"});
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    // The last argument turns exceptions off: text that is not JSON comes back as a discarded
    // value, which the next check reports together with the text itself.
    const nlohmann::json listing = nlohmann::json::parse(result.out, nullptr, false);
    ASSERT_FALSE(listing.is_discarded()) << result.out;
    // Compared as JSON values, so the order of keys in the output does not matter, while the order
    // of the filters does. A missing label is null here, where the text listing says "(no label)".
    // The empty parameter list needs json::array(), since empty braces do not make an array.
    const nlohmann::json expected = {
        {"plugin", {{"name", "KELPO host test plug-in"}}},
        {"filters",
         {{{"index", 0},
           {"id", "HOSTTEST_FILL"},
           {"name", "Fill with the level"},
           {"parameters", {{{"label", "Level:"}, {"default", 7}, {"min", 0}, {"max", 255}}}},
           {"dialogHooks", false}},
          {{"index", 1},
           {"id", "HOSTTEST_HOOKS"},
           {"name", "With dialog hooks"},
           {"parameters", {{{"label", nullptr}, {"default", -3}, {"min", -10}, {"max", 10}}}},
           {"dialogHooks", true}},
          {{"index", 2},
           {"id", "HOSTTEST_PLAIN"},
           {"name", "Without parameters"},
           {"parameters", nlohmann::json::array()},
           {"dialogHooks", false}}}},
    };
    EXPECT_EQ(listing, expected) << listing.dump(2);
}

TEST(HostAbout, AnswersTheAboutBoxAndPrintsIt)
{
    const ProcessResult result = RunHost({"about", HostTestPlugin()});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    // The box is printed as its title in brackets and then its text. The plug-in's box is modal,
    // so the hook can return, and the host can end, only once the box has been answered.
    EXPECT_EQ(result.out, "[About Host Test] KELPO host test plug-in, About\n");
}

// A modal dialog of the plug-in's own is no message box: it is closed,
// said in one line, and the hook returns.
TEST(HostAbout, ClosesAModalDialogOfThePluginsOwn)
{
    const ProcessResult result = RunHost({"about", TestPluginPath("sound_modal_about")}, 20000);
    ASSERT_FALSE(result.timedOut);
    // Closing the dialog counts as success: the status stays 0 and the line about it goes to
    // stdout, not to stderr.
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.out, "closed a window without a title, which the plug-in opened\n");
}

// The host's context as the C plug-in reads it: the image, the parameter
// block with the value from the command line, and callbacks it can call
// in the interface's convention on every row.
TEST(HostRun, TheContextReachesAPluginBuiltWithoutTheHeader)
{
    ScratchDir scratch;
    const std::string input = scratch.path("in.bmp");
    WriteGreyImageFile(input, 5, 3, [](int x, int y) { return BYTE(x + y); });
    // Both ends of the parameter's range and a value between them. None is the default 7 that the
    // listing shows, so a run that ignored --param would fail at every level.
    for (const char *level : {"0", "200", "255"}) {
        SCOPED_TRACE(level);
        // Each level has its own output, such as out200.bmp, so a pixel check cannot read the
        // result of an earlier level.
        const std::string output = scratch.path(std::string("out") + level + ".bmp");
        const ProcessResult result = RunHost(
            {"run", HostTestPlugin(), "HOSTTEST_FILL", input, "-o", output, "--param", std::string("0=") + level});
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        ImageFile out;
        ASSERT_TRUE(ReadImageFile(output, out));
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                ASSERT_EQ(*out.pixel(x, y), std::stoi(level)) << x << "," << y;
    }
}

TEST(HostList, RefusesFilesThatAreNotPlugins)
{
    // version.dll is taken from the system directory because it is a genuine library that loads
    // but is no filter plug-in, so that case gets past loading and fails at the next step.
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    ScratchDir scratch;
    WriteTextFile(scratch.path("fake.dll"), "not a library at all");
    // The cases fail at successive steps: finding the file, loading it, recognising the interface,
    // and matching kelGetFilter's answer with the descriptor. The messages of the last two stop
    // short of the descriptor's address, which is not fixed.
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
        // Both verbs must give the same refusal, so a check made for only one of them fails here.
        for (const char *command : {"list", "about"})
            ExpectOneLineError(RunHost({command, test.plugin}), test.message);
    }
}

TEST(HostList, ALibraryEntryThatNeverReturnsEndsAtTheTimeout)
{
    for (const char *command : {"list", "about"}) {
        SCOPED_TRACE(command);
        // The host has to end by itself: its own limit of 1 s gives status 6 and the message,
        // whereas `timedOut` would mean that the test's much longer wait ran out first.
        const ProcessResult result = RunHost({command, TestPluginPath("fault_hang_on_load"), "--timeout", "1"}, 30000);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 6u);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("kelhost: timed out after 1 s loading the plug-in"), std::string::npos) << result.err;
    }
}

TEST(HostHelp, HelpAndVersionGoToStdoutWithStatus0)
{
    // Help can be asked for as an option or as a verb, and both forms of a verb's help must show
    // the same usage line. `expected` is matched as a part of stdout. KELHOST_VERSION is joined to
    // the literals beside it, so it must itself be a string literal.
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
        // Help that was asked for is a result and not an error, so stderr must stay empty; a usage
        // error is the reverse and leaves stdout empty.
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find(test.expected), std::string::npos) << result.out;
    }
}

TEST(HostUsage, BadCommandLinesGiveOneLineWithAHintAndStatus2)
{
    // The picture files named here are never created, so a fault in the command line has to be
    // reported ahead of a missing input. The --shard rows try each side of 1 <= K <= N: 4/3 and
    // 1/0 break only K <= N, while 0/3 and 0/0 break only 1 <= K.
    const struct {
        const char *name;
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {"nothing", {}, "A subcommand is required; see 'kelhost --help'"},
        {"no plug-in", {"list"}, "PLUGIN is required; see 'kelhost list --help'"},
        {"unknown verb", {"frobnicate", HostTestPlugin()}, "unknown verb 'frobnicate'"},
        {"extra argument", {"list", HostTestPlugin(), "extra"}, "extra; see 'kelhost list --help'"},
        {"run without an input", {"run", HostTestPlugin(), "0"}, "INPUT is required"},
        {"help on no verb", {"help", "frobnicate"}, "help: no verb 'frobnicate'"},
        {"unknown option", {"run", HostTestPlugin(), "0", "in.bmp", "-o", "out.bmp", "--bogus"}, "--bogus"},
        {"bad --timeout", {"list", HostTestPlugin(), "--timeout", "soon"}, "--timeout"},
        {"bad --quality", {"run", HostTestPlugin(), "0", "in.bmp", "-o", "out.jpg", "--quality", "101"}, "--quality"},
        {"-o with two inputs", {"run", HostTestPlugin(), "0", "a.bmp", "b.bmp", "-o", "out.bmp"}, "use -O OUTDIR"},
        {"-o and -O", {"run", HostTestPlugin(), "0", "a.bmp", "-o", "out.bmp", "-O", "dir"}, "cannot be used together"},
        {"no output", {"run", HostTestPlugin(), "0", "a.bmp"}, "run needs an output: -o OUTPUT or -O OUTDIR"},
        {"--format without -O", {"run", HostTestPlugin(), "0", "a.bmp", "-o", "o.bmp", "--format", "png"}, "go with -O"},
        {"unknown --format", {"run", HostTestPlugin(), "0", "a.bmp", "-O", "dir", "--format", "pcx"}, "--format"},
        {"--dialog in a batch", {"run", HostTestPlugin(), "1", "a.bmp", "-O", "dir", "--dialog"}, "need a single run"},
        {"--shard past its count", {"run", HostTestPlugin(), "0", "a.bmp", "-O", "dir", "--shard", "4/3"},
         "--shard '4/3': expected K/N with 1 <= K <= N"},
        {"--shard 0", {"run", HostTestPlugin(), "0", "a.bmp", "-O", "dir", "--shard", "0/3"},
         "--shard '0/3': expected K/N with 1 <= K <= N"},
        {"--shard of 0", {"run", HostTestPlugin(), "0", "a.bmp", "-O", "dir", "--shard", "1/0"},
         "--shard '1/0': expected K/N with 1 <= K <= N"},
        {"--shard 0/0", {"run", HostTestPlugin(), "0", "a.bmp", "-O", "dir", "--shard", "0/0"},
         "--shard '0/0': expected K/N with 1 <= K <= N"},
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
    // Each call names its own output, so the check at the end that typo.bmp does not exist cannot
    // be upset by the run that succeeds.
    const auto run = [&](const char *filter, const char *output) {
        return RunHost({"run", HostTestPlugin(), filter, grey, "-o", scratch.path(output)});
    };
    const ProcessResult lower = run("hosttest_plain", "out.bmp");
    EXPECT_EQ(lower.exitCode, 0u) << lower.err;

    const ProcessResult typo = run("HOSTTEST_PLIAN", "typo.bmp");
    EXPECT_EQ(typo.exitCode, 2u);
    // Two letters are swapped, which is near enough for a suggestion. The exact text also pins the
    // list of ids, in index order, that follows it.
    EXPECT_EQ(typo.err,
              "kelhost: the plug-in has no filter 'HOSTTEST_PLIAN'; did you mean HOSTTEST_PLAIN? Its filters: "
              "HOSTTEST_FILL, HOSTTEST_HOOKS, HOSTTEST_PLAIN (or an index from 0)\n");
    // An id unlike any of the three must get no suggestion, since a far-fetched one would mislead.
    const ProcessResult distant = run("SHARPEN", "far.bmp");
    EXPECT_EQ(distant.exitCode, 2u);
    EXPECT_EQ(distant.err.find("did you mean"), std::string::npos) << distant.err;
    EXPECT_FALSE(FileExists(scratch.path("typo.bmp")));
}

TEST(HostOutput, LinesEndInLineFeedsAlone)
{
    // The last entry lacks its plug-in and so covers an error line on stderr; the others cover
    // stdout. Only the first spells out its type, because the type of the list is deduced from it
    // and bare braces give none.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"list", HostTestPlugin()}, {"--help"}, {"about", HostTestPlugin()}, {"list"}}) {
        SCOPED_TRACE(args[0]);
        const ProcessResult result = RunHost(args);
        // Without this check a run that printed nothing would pass, as the searches for '\r' find
        // none in empty text.
        EXPECT_FALSE(result.out.empty() && result.err.empty());
        EXPECT_EQ(result.out.find('\r'), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find('\r'), std::string::npos) << result.err;
    }
}

// The reference page's table of exit statuses is the host's own, row for row.
TEST(HostStatuses, TheReadmeTableIsTheHostsTable)
{
    const std::string readme = FileBytes(KELPO_DOC_PATH);
    // An unreadable page stops the test here with its path, instead of reporting every row as
    // missing.
    ASSERT_FALSE(readme.empty()) << "cannot read " << KELPO_DOC_PATH;
    const ProcessResult help = RunHost({"--help"});
    // The host's table drives both checks, so a status that is added or reworded there needs the
    // same text in the page and in --help.
    for (const ExitStatusInfo &info : kExitStatuses) {
        // The line feed added in the search makes the row end right after the meaning, so a longer
        // wording in the page does not match.
        const std::string row = "| " + std::to_string(ToExitCode(info.status)) + " | " + info.meaning + " |";
        EXPECT_NE(readme.find(row + "\n"), std::string::npos) << "missing from " KELPO_DOC_PATH ": " << row;
        const std::string line = "  " + std::to_string(ToExitCode(info.status)) + "  " + info.meaning + "\n";
        EXPECT_NE(help.out.find(line), std::string::npos) << "missing from --help: " << line;
    }
}

} // namespace

// A mistyped verb, option or filter id gets the nearest right one; a word
// that is near nothing gets the usual line, with no guess.
#include "tests/support/host_process.h"

#include <gtest/gtest.h>

namespace {

// Feeds kelhost misspelt command lines and checks what it answers on standard error. Each case is
// one row of a table, run with a scratch folder of its own after its placeholder file names are
// replaced with real paths. A case passes only if the host ends in time with status 2 and prints
// nothing on standard output, besides giving the expected line.
struct HintCase {
    const char *name;
    std::vector<std::string> args;
    const char *line; // the one line on standard error
};

TEST(HostHints, AMistypedWordGetsTheNearestOne)
{
    const std::string plugin = TestPluginPath("host_test_plugin");
    // The expected lines show two finer rules: --parma=0=3 is reported as --parma, cut at its
    // first equals sign, and lower-case hosttest_plian still leads to HOSTTEST_PLAIN.
    const HintCase cases[] = {
        {"verb, two letters swapped", {"lsit", plugin}, "kelhost: unknown verb 'lsit'; did you mean list?\n"},
        {"verb, one letter missing", {"chek", plugin}, "kelhost: unknown verb 'chek'; did you mean check?\n"},
        {"verb near nothing", {"paint", plugin},
         "kelhost: unknown verb 'paint'; the verbs are list, about, run, convert, check and help\n"},
        {"option of run", {"run", plugin, "0", "in.bmp", "-o", "out.bmp", "--selct", "1,1,2,2"},
         "kelhost: unknown option '--selct'; did you mean --select? (see 'kelhost run --help')\n"},
        {"option with its value after =", {"run", plugin, "0", "in.bmp", "-o", "out.bmp", "--parma=0=3"},
         "kelhost: unknown option '--parma'; did you mean --param? (see 'kelhost run --help')\n"},
        {"option of list", {"list", plugin, "--jsno"},
         "kelhost: unknown option '--jsno'; did you mean --json? (see 'kelhost list --help')\n"},
        {"option near nothing", {"list", plugin, "--colourful"},
         "kelhost: The following argument was not expected: --colourful; see 'kelhost list --help'\n"},
        {"filter id of run", {"run", plugin, "HOSTTEST_FLIL", "in.bmp", "-o", "out.bmp"}, nullptr},
        {"filter id of check", {"check", plugin, "--filter", "hosttest_plian"},
         "kelhost: the plug-in has no filter 'hosttest_plian'; did you mean HOSTTEST_PLAIN?\n"},
    };
    for (const HintCase &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        std::vector<std::string> args = test.args;
        for (std::string &arg : args)
            if (arg == "in.bmp" || arg == "out.bmp")
                arg = scratch.path(arg);
        // An empty file is no picture, yet the run cases expect a message about the mistyped word,
        // not about the input.
        WriteTextFile(scratch.path("in.bmp"), "");
        const ProcessResult result = RunHost(args);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 2u) << result.err;
        EXPECT_EQ(result.out, "");
        // A null line cannot be compared as a string, so that case looks only for the suggestion
        // within the output.
        if (test.line != nullptr)
            EXPECT_EQ(result.err, test.line);
        else
            EXPECT_NE(result.err.find("did you mean HOSTTEST_FILL?"), std::string::npos) << result.err;
    }
}

} // namespace

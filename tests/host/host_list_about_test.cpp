// kelhost list and about, run as a user runs them, and the errors they give.
#include "host_process.h"
#include "plugin_under_test.h"

#include <gtest/gtest.h>

namespace {

// Checks the output of "list" and "about" for the example plug-in, then the errors for files that
// are no plug-ins and for incomplete or unknown commands. Good runs are compared as whole text, so
// a changed filter name, tab or flag fails the test. Failing runs must end with status 2, and only
// parts of their messages are compared, because those hold paths that differ between machines.
TEST(HostList, PrintsThePluginNameAndOneLinePerFilter)
{
    const ProcessResult result = RunHost({"list", PluginPath()});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.out,
              "KELPO Filter Example (GRANITE)\n"
              "0\tEXMPL_RAINT_RED\t24bpp Image - Paint in red\tparameters: no\tdialog hooks: no\n"
              "1\tEXMPL_RAINT_COLOR\tGray Image - Paint in Color\tparameters: yes\tdialog hooks: no\n"
              "2\tEXMPL_NEW_PAL_IMG\t8bpp - New paletted image\tparameters: no\tdialog hooks: no\n"
              "3\tEXMPL_CREATE_CNTRL\tCreate custom controls\tparameters: no\tdialog hooks: yes\n"
              "4\tEXMPL_ROT_90_DEG\tRotate image by 90 degrees\tparameters: no\tdialog hooks: no\n"
              "5\tEXMPL_VCL_TBITMAP\tVCL TBitmap Example\tparameters: no\tdialog hooks: no\n");
}

// The run must end by itself: a message box left open would keep kelhost waiting until the time
// limit. The box's title is printed in brackets before its text.
TEST(HostAbout, AnswersTheAboutBoxAndPrintsIt)
{
    const ProcessResult result = RunHost({"about", PluginPath()});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.out, "[About Plug-in] KELPO Filter Example (BASALT)\n");
}

struct LoadErrorCase {
    const char *name;
    std::string plugin;
    const char *message;
};

TEST(HostList, RefusesFilesThatAreNotPlugins)
{
    // The system folder supplies version.dll, a genuine library that loads but is no plug-in,
    // unlike the text file fake.dll.
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    ScratchDir scratch;
    WriteTextFile(scratch.path("fake.dll"), "not a library at all");
    const LoadErrorCase cases[] = {
        {"missing file", scratch.path("no-such-plugin.dll"), "cannot find plug-in"},
        {"not a DLL", scratch.path("fake.dll"), "cannot load"},
        {"a DLL of another kind", std::string(system) + "\\version.dll", "is not a KELPO filter plug-in"},
        {"a program", BuildOutputDir() + "kelhost.exe", "is not a KELPO filter plug-in"},
    };
    for (const LoadErrorCase &test : cases) {
        SCOPED_TRACE(test.name);
        // Both verbs must refuse a file in the same way, so the cases run once with each.
        for (const char *command : {"list", "about"}) {
            const ProcessResult result = RunHost({command, test.plugin});
            EXPECT_EQ(result.exitCode, 2u);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err.find("kelhost: "), 0u) << result.err;
            EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
            // The first line end must be the last character, which means one line. Empty text
            // would pass here, since size() - 1 wraps round to npos, but the prefix check above
            // has already failed it.
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
        }
    }
}

TEST(HostUsage, BadCommandLinesGiveUsageAndStatus2)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"list"},
        {"frobnicate", PluginPath()},
        {"list", PluginPath(), "extra"},
        {"run", PluginPath(), "0"},
    };
    for (const auto &args : cases) {
        // The case without arguments has no first word to name it in a failure report.
        SCOPED_TRACE(args.empty() ? std::string("(none)") : args[0]);
        const ProcessResult result = RunHost(args);
        EXPECT_EQ(result.exitCode, 2u);
        EXPECT_NE(result.err.find("usage: kelhost"), std::string::npos) << result.err;
    }
}

} // namespace

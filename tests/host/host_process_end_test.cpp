// A plug-in that ends the process from its filter, with status 0 as if all
// went well: kelhost catches it through the plug-in's imports, says so,
// writes nothing and ends with status 3; a batch counts the file as failed.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"

#include <gtest/gtest.h>

namespace {

// Gives each of the 24 pixels of a 6 x 4 input its own grey level, from 0 at (0, 0) to 11 * 5 + 3
// * 3 = 64 at (5, 3), so the cast to BYTE cuts nothing off.
BYTE Ramp(int x, int y)
{
    return BYTE(11 * x + 3 * y);
}

const struct {
    const char *plugin;
    const char *input; // outcome_plugin.dll ends as the input's name says
    const char *how;
} kEnders[] = {
    {"fault_exit_process", "in.bmp", "ExitProcess"},
    {"fault_terminate_self", "in.bmp", "TerminateProcess"},
    {"outcome_plugin", "terminate.bmp", "TerminateProcess"}, // a real handle to the process, not the pseudo-handle
    {"fault_exit", "in.bmp", "exit"},
};

TEST(HostProcessEnd, APlugInThatEndsTheProcessIsCaught)
{
    for (const auto &test : kEnders) {
        SCOPED_TRACE(std::string(test.plugin) + " on " + test.input);
        ScratchDir scratch;
        WriteGreyImageFile(scratch.path(test.input), 6, 4, Ramp);
        const ProcessResult result = RunHost({"run", TestPluginPath(test.plugin), "TEST_FILTER",
                                              scratch.path(test.input), "-o", scratch.path("out.png")});
        EXPECT_EQ(result.exitCode, 3u) << result.err;
        EXPECT_EQ(result.err, std::string("kelhost: the plug-in tried to end the process (") + test.how +
                                  "); nothing written\n");
        EXPECT_EQ(scratch.files(), std::vector<std::string>{test.input});
    }
}

TEST(HostProcessEnd, ABatchCountsThemAsFailed)
{
    const struct {
        const char *plugin;
        const char *first;
        const char *second;
        const char *how;
    } cases[] = {
        {"fault_exit_process", "a.bmp", "b.bmp", "ExitProcess"},
        {"outcome_plugin", "a-terminate.bmp", "b-terminate.bmp", "TerminateProcess"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.plugin);
        ScratchDir scratch;
        WriteGreyImageFile(scratch.path(test.first), 6, 4, Ramp);
        WriteGreyImageFile(scratch.path(test.second), 6, 4, Ramp);
        const std::string outDir = scratch.path("out");
        const ProcessResult result = RunHost({"run", TestPluginPath(test.plugin), "TEST_FILTER",
                                              scratch.path(test.first), scratch.path(test.second), "-O", outDir});
        EXPECT_EQ(result.exitCode, 3u);
        for (const char *name : {test.first, test.second})
            EXPECT_NE(result.out.find(scratch.path(name) + ": failed (status 3): the plug-in tried to end the process (" +
                                      test.how + "); nothing written\n"),
                      std::string::npos)
                << result.out;
        EXPECT_NE(result.out.find("0 done, 0 refused, 2 failed\n"), std::string::npos) << result.out;
        EXPECT_FALSE(FileExists(outDir + "\\" + test.first));
        RemoveDirectoryA(outDir.c_str());
    }
}

} // namespace

// A plug-in that ends the process from its filter, with status 0 as if all
// went well: kelhost catches it through the plug-in's imports, says so,
// writes nothing and ends with status 3; a batch counts the file as failed.
#include "host_process.h"
#include "image_file.h"

#include <gtest/gtest.h>

namespace {

// Gives each of the 24 pixels of a 6 x 4 input its own grey level, from 0 at (0, 0) to 11 * 5 + 3
// * 3 = 64 at (5, 3), so the cast to BYTE cuts nothing off.
BYTE Ramp(int x, int y)
{
    return BYTE(11 * x + 3 * y);
}

// `how` goes unchanged into the expected message, so it must be spelled as kelhost reports the
// call: the fault_exit row expects "exit", not "ExitProcess".
const struct {
    const char *plugin;
    const char *how;
} kEnders[] = {
    {"fault_exit_process", "ExitProcess"},
    {"fault_terminate_self", "TerminateProcess"},
    {"fault_exit", "exit"},
};

TEST(HostProcessEnd, APlugInThatEndsTheProcessIsCaught)
{
    for (const auto &test : kEnders) {
        SCOPED_TRACE(test.plugin);
        ScratchDir scratch;
        WriteGreyImageFile(scratch.path("in.bmp"), 6, 4, Ramp);
        const ProcessResult result = RunHost({"run", TestPluginPath(test.plugin), "TEST_FILTER",
                                              scratch.path("in.bmp"), "-o", scratch.path("out.png")});
        EXPECT_EQ(result.exitCode, 3u) << result.err;
        // The whole of standard error is compared, so a second line or a missing line end fails
        // too.
        EXPECT_EQ(result.err, std::string("kelhost: the plug-in tried to end the process (") + test.how +
                                  "); nothing written\n");
        // Listing the folder catches a leftover of any name, not just out.png.
        EXPECT_EQ(scratch.files(), std::vector<std::string>{"in.bmp"});
    }
}

TEST(HostProcessEnd, ABatchCountsThemAsFailed)
{
    ScratchDir scratch;
    WriteGreyImageFile(scratch.path("a.bmp"), 6, 4, Ramp);
    WriteGreyImageFile(scratch.path("b.bmp"), 6, 4, Ramp);
    const std::string outDir = scratch.path("out");
    const ProcessResult result = RunHost({"run", TestPluginPath("fault_exit_process"), "TEST_FILTER",
                                          scratch.path("a.bmp"), scratch.path("b.bmp"), "-O", outDir});
    EXPECT_EQ(result.exitCode, 3u);
    // Both files must have their line: the first failure must not keep the batch from reaching the
    // second.
    for (const char *name : {"a.bmp", "b.bmp"})
        EXPECT_NE(result.out.find(scratch.path(name) + ": failed (status 3): the plug-in tried to end the process "
                                                       "(ExitProcess); nothing written\n"),
                  std::string::npos)
            << result.out;
    EXPECT_NE(result.out.find("0 done, 0 refused, 2 failed\n"), std::string::npos) << result.out;
    EXPECT_FALSE(FileExists(outDir + "\\a.bmp"));
    // RemoveDirectoryA takes away only an empty folder; its result is ignored because the batch
    // may not have made one.
    RemoveDirectoryA(outDir.c_str());
}

} // namespace

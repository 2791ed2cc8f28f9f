// Child processes as the batch runner and the host tests start them: both
// pipes read while the child runs, and a time-out ends the child together
// with what it started.
#include "child_process.h"
#include "host_process.h"
#include "image_file.h"
#include "plugin_under_test.h"

#include <gtest/gtest.h>

namespace {

// A child that fills standard output and standard error far past a pipe's
// buffer: read one after the other, it would wait on one pipe for ever.
TEST(ChildProcess, CollectsLargeOutputOnBothPipes)
{
    ScratchDir scratch;
    const std::string line(99, 'x');
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += line + "\r\n";
    WriteTextFile(scratch.path("big.txt"), text);
    const std::string file = QuoteArgument(scratch.path("big.txt"));
    const ChildResult result = RunChildProcess("cmd.exe /c type " + file + " & type " + file + " 1>&2", 60000);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out.size(), text.size());
    EXPECT_EQ(result.err.size(), text.size());
}

// The child (a command interpreter) starts kelhost, whose filter never
// returns; the grandchild holds the pipes too, so the call could only come
// back once the whole job has been ended.
TEST(ChildProcess, ATimeOutEndsTheChildAndWhatItStarted)
{
    ScratchDir scratch;
    WriteGreyImageFile(scratch.path("in.bmp"), 2, 2, [](int, int) { return BYTE(0); });
    const std::string host = BuildCommandLine(
        BuildOutputDir() + "kelhost.exe",
        {"run", TestPluginPath("fault_hang"), "0", scratch.path("in.bmp"), "-o", scratch.path("out.bmp")});
    const ChildResult result = RunChildProcess("cmd.exe /c " + host, 2000);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(FileExists(scratch.path("out.bmp")));
}

TEST(ChildProcess, AProgramThatCannotStartSaysWhy)
{
    const ChildResult result = RunChildProcess("no-such-program-anywhere.exe", 10000);
    EXPECT_FALSE(result.started);
    EXPECT_NE(result.error.find("cannot start no-such-program-anywhere.exe"), std::string::npos) << result.error;
}

} // namespace

// Ctrl+C on a filter that never returns: the cancel queries answer 1 at
// once, and a filter that has not returned 2 s later, or a second press,
// ends kelhost with status 5, nothing written, the output and the input as
// they were.
#include "tests/support/console_interrupt.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"

#include <gtest/gtest.h>

namespace {

BYTE Ramp(int x, int y)
{
    return BYTE(13 * x + 5 * y);
}

TEST(HostCtrlC, EndsAFilterThatNeverReturns)
{
    const struct {
        const char *name;
        int presses;
        const char *says;
    } cases[] = {
        {"one press, then the grace time", 1, "cancelled by Ctrl+C: the filter did not stop within 2 s; nothing written\n"},
        {"two presses", 2, "cancelled by Ctrl+C: pressed twice; nothing written\n"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        WriteGreyImageFile(scratch.path("in.bmp"), 6, 4, Ramp);
        WriteTextFile(scratch.path("out.png"), "the previous output");
        const std::string input = FileBytes(scratch.path("in.bmp"));
        const ProcessResult result =
            RunHostWithCtrlC({"run", TestPluginPath("fault_hang"), "TEST_FILTER", scratch.path("in.bmp"), "-o",
                              scratch.path("out.png")},
                             test.presses, 300, 30000);
        ASSERT_FALSE(result.timedOut) << "kelhost did not end";
        EXPECT_EQ(result.exitCode, 5u) << result.err;
        EXPECT_EQ(result.err, std::string("kelhost: ") + test.says);
        EXPECT_EQ(FileBytes(scratch.path("out.png")), "the previous output");
        EXPECT_EQ(FileBytes(scratch.path("in.bmp")), input);
        EXPECT_EQ(scratch.files(), (std::vector<std::string>{"in.bmp", "out.png"}));
    }
}

} // namespace

// A decoder that crashes on a file: the file cannot be read, on one line,
// with the status of any unreadable input (2), not a crash of kelhost's.
#include "tests/support/host_process.h"
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(DecoderFault, IsReportedAsTheFileThatCannotBeRead)
{
    const ProcessResult result = RunProgramIn(std::string(), BuildOutputDir() + "decoder_fault.exe", {"cut.tif"});
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_EQ(result.err.rfind("kelhost: the decoder failed on 'cut.tif': access violation writing 0x00000000 at ", 0), 0u)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

} // namespace

// The probe page's table of its codes is the probe's own, row for row:
// both come from the one list in probe/report/probe_codes.h.
#include "probe/report/probe_codes.h"
#include "tests/support/host_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProbeCodes, TheReadmeTableIsTheProbesTable)
{
    const std::string readme = FileBytes(KELPO_DOC_PATH);
    ASSERT_FALSE(readme.empty()) << "cannot read " << KELPO_DOC_PATH;
    for (const ProbeCodeInfo &info : kProbeCodes) {
        const std::string row = std::string("| `") + info.name + "` | " + info.meaning + " |\n";
        EXPECT_NE(readme.find(row), std::string::npos) << "missing from " KELPO_DOC_PATH ": " << row;
    }
}

} // namespace

// The probe page's table of its codes is the probe's own, row for row:
// both come from the one list in probe/report/probe_codes.h.
#include "probe_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(ProbeCodes, TheReadmeTableIsTheProbesTable)
{
    std::ifstream file(KELPO_DOC_PATH, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << KELPO_DOC_PATH;
    const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const ProbeCodeInfo &info : kProbeCodes) {
        const std::string row = std::string("| `") + info.name + "` | " + info.meaning + " |\n";
        EXPECT_NE(readme.find(row), std::string::npos) << "missing from " KELPO_DOC_PATH ": " << row;
    }
}

} // namespace

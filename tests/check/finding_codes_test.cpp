// The table of finding codes is the one source of what each code means:
// `kelhost check --codes` prints it and the checker's page lists it, row for row.
#include "check/finding_codes.h"
#include "tests/support/host_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace {

TEST(FindingCodes, EachCodeIsItsOwnIndexAndNamedOnce)
{
    std::set<std::string> names;
    for (size_t i = 0; i < kFindingCodeCount; ++i) {
        SCOPED_TRACE(kFindingCodes[i].name);
        EXPECT_EQ(static_cast<size_t>(kFindingCodes[i].code), i);
        EXPECT_TRUE(names.insert(kFindingCodes[i].name).second);
        EXPECT_EQ(std::string(kFindingCodes[i].meaning).find('\n'), std::string::npos);
    }
}

TEST(FindingCodes, TheReadmeAndCodesOptionShowTheTable)
{
    std::ifstream file(KELPO_DOC_PATH, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << KELPO_DOC_PATH;
    const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const ProcessResult codes = RunHost({"check", "--codes"});
    EXPECT_EQ(codes.exitCode, 0u) << codes.err;
    // The page's table, from its heading row to the blank line after it.
    const size_t begin = readme.find("| code | severity | meaning |\n");
    ASSERT_NE(begin, std::string::npos);
    const std::string table = readme.substr(begin, readme.find("\n\n", begin) - begin + 1);
    size_t rows = 0;
    for (size_t at = table.find("\n| `"); at != std::string::npos; at = table.find("\n| `", at + 1))
        ++rows;
    EXPECT_EQ(rows, kFindingCodeCount) << table;
    for (size_t i = 0; i < kFindingCodeCount; ++i) {
        const FindingCodeInfo &info = kFindingCodes[i];
        const std::string row =
            std::string("| `") + info.name + "` | " + SeverityName(info.severity) + " | " + info.meaning + " |\n";
        EXPECT_NE(table.find(row), std::string::npos) << "missing from " KELPO_DOC_PATH ": " << row;
        EXPECT_NE(codes.out.find(std::string(info.name) + " "), std::string::npos) << codes.out;
        EXPECT_NE(codes.out.find(std::string(" ") + info.meaning + "\n"), std::string::npos) << codes.out;
    }
}

} // namespace

// The forms of the checker's report and its exit statuses: the JSON and
// JUnit documents that programs and CI systems read, and usage errors.
#include "check/case_request.h"
#include "tests/support/host_process.h"
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa".
size_t Occurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(CheckReport, JsonAndJunitCarryEveryFindingOfOneFilter)
{
    ScratchDir scratch;
    // The filter is asked for in lower case while the report is expected to name it TEST_FILTER,
    // so this run also shows that the option ignores case.
    const ProcessResult result =
        RunHost({"check", BuildOutputDir() + "fault_leak_palette.dll", "--runs", "5", "--seed", "7", "--filter",
                 "test_filter", "--json", scratch.path("report.json"), "--junit", scratch.path("report.xml")},
                300000);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1u) << result.err;

    // With exceptions turned off, text that is not JSON yields a discarded value, which the
    // is_object assertion then catches.
    const nlohmann::json report = nlohmann::json::parse(FileBytes(scratch.path("report.json")), nullptr, false);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["plugin"], BuildOutputDir() + "fault_leak_palette.dll");
    // Has to stop the test: the next line takes element 0, which an empty array does not have.
    ASSERT_FALSE(report["findings"].empty());
    const nlohmann::json &first = report["findings"][0];
    EXPECT_EQ(first["severity"], "error");
    EXPECT_EQ(first["code"], "handle-leak");
    EXPECT_EQ(first["filter"], "TEST_FILTER");
    EXPECT_EQ(first["seed"], 7);
    EXPECT_TRUE(first["case"].is_string() && first["message"].is_string()) << first.dump();
    // Five random runs leak, yet the fault is counted as one error, not one per run.
    EXPECT_EQ(report["summary"]["errors"], 1) << report.dump(2);

    // One test case per case run: the library's two and the filter's own.
    const std::string junit = FileBytes(scratch.path("report.xml"));
    EXPECT_EQ(Occurrences(junit, "<testcase "), 2 + FilterCaseNames().size()) << junit;
    EXPECT_NE(junit.find("<failure message=\"handle-leak"), std::string::npos) << junit;
    // Cutting from the last "1 errors" to the end of the output makes the summary the closing
    // line; nothing may be printed after it. The plural is fixed, even for one.
    EXPECT_EQ(result.out.substr(result.out.rfind("1 errors")), "1 errors, 0 warnings, 2 info\n") << result.out;
}

// A crash in a plug-in with debug information is placed at its function and
// source line, not only at module+offset.
TEST(CheckReport, ACrashNamesTheFunctionAndLine)
{
    // The report goes to standard output here, so it is parsed from there and no scratch directory
    // is needed.
    const ProcessResult result =
        RunHost({"check", BuildOutputDir() + "fault_crash.dll", "--runs", "1", "--json", "-"}, 300000);
    ASSERT_FALSE(result.timedOut);
    const nlohmann::json report = nlohmann::json::parse(result.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << result.out;
    const nlohmann::json &first = report["findings"][0];
    EXPECT_EQ(first["code"], "crash");
    const std::string message = first["message"].get<std::string>();
    // Only the fixed parts of the place are compared. The offset and the line number change
    // whenever the test plug-in is edited or rebuilt.
    EXPECT_NE(message.find("fault_crash.dll+0x"), std::string::npos) << message;
    EXPECT_NE(message.find("(TestFilter at "), std::string::npos) << message;
    EXPECT_NE(message.find("faulty_plugin.cpp:"), std::string::npos) << message;
}

// A wrong command line, given as the complete arguments after the program's name.
struct UsageCase {
    const char *name;
    std::vector<std::string> args;
};

TEST(CheckReport, UsageErrorsExitWithTwo)
{
    const UsageCase cases[] = {
        {"no plug-in", {"check"}},
        {"no such file", {"check", "no-such-plugin.dll"}},
        {"no random runs", {"check", PluginPath(), "--runs", "0"}},
        {"a filter the plug-in lacks", {"check", PluginPath(), "--filter", "EXMPL_NO_SUCH"}},
    };
    for (const UsageCase &test : cases) {
        SCOPED_TRACE(test.name);
        const ProcessResult result = RunHost(test.args, 120000);
        // Status 2 keeps a check that could not start apart from status 1, a check that found
        // errors. The reason must appear on the error stream.
        EXPECT_EQ(result.exitCode, 2u) << result.out << result.err;
        EXPECT_NE(result.err, "");
    }
}

} // namespace

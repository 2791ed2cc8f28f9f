// Hosts that each commit one fault, all from faulty_host.cpp: the probe
// they load reports each fault with its code, as an error, and the sound
// build with none.
#include "tests/probe/probe_report_reader.h"
#include "tests/support/host_process.h"
#include "tests/support/plugin_under_test.h"
#include "win32/child_process.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

ChildResult RunFaultyHost(const std::string &name)
{
    return RunChildProcess(BuildCommandLine(BuildOutputDir() + name + ".exe", {ProbePath()}), 60000);
}

// One faulty host's run with the report in a scratch folder of its own.
struct ReportedRun {
    ChildResult child;
    nlohmann::json report;
    std::vector<std::string> filesLeft; // in the report's folder afterwards
};

ReportedRun RunFaultyHostWithReport(const std::string &name)
{
    ScratchDir scratch;
    const std::string reportPath = scratch.path("report.json");
    DirectProbeReportTo(reportPath);
    ReportedRun run;
    run.child = RunFaultyHost(name);
    EXPECT_TRUE(run.child.started) << run.child.error;
    EXPECT_FALSE(run.child.timedOut);
    run.report = ReadProbeReport(reportPath);
    run.filesLeft = scratch.files();
    return run;
}

TEST(FaultyHosts, TheSoundHostLeavesNoFinding)
{
    const ReportedRun run = RunFaultyHostWithReport("host_sound");
    EXPECT_EQ(run.child.exitCode, 0u) << run.child.err;
    EXPECT_EQ(FindingsOf(run.report, {"error", "warning", "info"}), "");
    EXPECT_GT(run.report.value("calls", 0u), 5u) << "the probe saw too few calls: " << run.report.dump();
}

TEST(FaultyHosts, EachFaultIsReportedWithItsCode)
{
    const struct {
        const char *host;
        const char *code;
    } cases[] = {
        {"host_short_context", "short-context"},
        {"host_unsorted_points", "bad-selection"},
        {"host_forms_disagree", "bad-selection"},
        {"host_out_of_range", "bad-parameters"},
        {"host_cdecl_callbacks", "callback-imbalance"},
        {"host_top_down", "bad-image"},
        {"host_deleted_image", "deleted-image-passed"},
        {"host_second_thread", "wrong-thread"},
        {"host_no_palette", "palette-missing"},
        {"host_unterminated_name", "bad-file-name"},
        {"host_cancel_answer", "bad-cancel-answer"},
        {"host_cancel_minus_one", "bad-cancel-answer"},
        {"host_close_first", "dialog-hooks-order"},
        {"host_moves_controls", "control-moved"},
        {"host_drops_replacement", "image-lost"},
        {"host_overlap", "wrong-thread"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.host);
        const ReportedRun run = RunFaultyHostWithReport(test.host);
        EXPECT_TRUE(HasFinding(run.report, test.code, "error"))
            << "no error " << test.code << " in " << run.report.dump();
    }
}

// The report is rewritten after every call, so a host that dies leaves it
// whole, with what the probe saw up to then.
TEST(FaultyHosts, AHostThatDiesLeavesTheReportOfItsCalls)
{
    const ReportedRun run = RunFaultyHostWithReport("host_dies");
    EXPECT_EQ(run.child.exitCode, 3u);
    EXPECT_GE(run.report.value("calls", 0u), 2u) << run.report.dump();
    EXPECT_EQ(run.filesLeft, std::vector<std::string>{"report.json"}) << "a temporary file was left";
}

// Without KELPROBE_REPORT the report goes to the temporary folder.
TEST(FaultyHosts, WithoutTheVariableTheReportGoesToTheTemporaryFolder)
{
    ScratchDir scratch;
    DirectProbeReportTo(scratch.path("unused.json"));
    SetEnvironmentVariableA("KELPROBE_REPORT", nullptr);
    char temporary[MAX_PATH] = {};
    GetEnvironmentVariableA("TMP", temporary, MAX_PATH);
    // The child's temporary folder, for this run only.
    SetEnvironmentVariableA("TMP", scratch.path("").c_str());
    const ChildResult child = RunFaultyHost("host_sound");
    SetEnvironmentVariableA("TMP", temporary[0] != '\0' ? temporary : nullptr);
    ASSERT_TRUE(child.started) << child.error;
    const nlohmann::json report = ReadProbeReport(scratch.path("kelprobe-report.json"));
    EXPECT_GT(report.value("calls", 0u), 0u) << report.dump();
}

} // namespace

// Hosts that each commit one fault, all from faulty_host.cpp: the probe
// they load reports each fault with its code, as an error, and the sound
// build with none.
#include "child_process.h"
#include "host_process.h"
#include "plugin_under_test.h"
#include "probe_report_reader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

ChildResult RunFaultyHost(const std::string &name)
{
    return RunChildProcess(BuildCommandLine(BuildOutputDir() + name + ".exe", {ProbePath()}), 60000);
}

TEST(FaultyHosts, TheSoundHostLeavesNoFinding)
{
    ScratchDir scratch;
    const std::string reportPath = scratch.path("report.json");
    DirectProbeReportTo(reportPath);
    const ChildResult child = RunFaultyHost("host_sound");
    ASSERT_TRUE(child.started) << child.error;
    EXPECT_EQ(child.exitCode, 0u) << child.err;
    const nlohmann::json report = ReadProbeReport(reportPath);
    EXPECT_EQ(FindingsOf(report, {"error", "warning", "info"}), "");
    EXPECT_GT(report.value("calls", 0u), 5u) << "the probe saw too few calls: " << report.dump();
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
        {"host_close_first", "dialog-hooks-order"},
        {"host_moves_controls", "control-moved"},
        {"host_drops_replacement", "image-lost"},
        {"host_overlap", "wrong-thread"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.host);
        ScratchDir scratch;
        const std::string reportPath = scratch.path("report.json");
        DirectProbeReportTo(reportPath);
        const ChildResult child = RunFaultyHost(test.host);
        ASSERT_TRUE(child.started) << child.error;
        EXPECT_FALSE(child.timedOut);
        const nlohmann::json report = ReadProbeReport(reportPath);
        EXPECT_TRUE(HasFinding(report, test.code, "error")) << "no error " << test.code << " in " << report.dump();
    }
}

// The report is rewritten after every call, so a host that dies leaves it
// whole, with what the probe saw up to then.
TEST(FaultyHosts, AHostThatDiesLeavesTheReportOfItsCalls)
{
    ScratchDir scratch;
    const std::string reportPath = scratch.path("report.json");
    DirectProbeReportTo(reportPath);
    const ChildResult child = RunFaultyHost("host_dies");
    ASSERT_TRUE(child.started) << child.error;
    EXPECT_EQ(child.exitCode, 3u);
    const nlohmann::json report = ReadProbeReport(reportPath);
    EXPECT_GE(report.value("calls", 0u), 2u) << report.dump();
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"report.json"}) << "a temporary file was left";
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

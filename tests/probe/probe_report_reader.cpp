/*
 * Points child processes at a report path and reads back the JSON they leave there. The variable
 * is set in the test process's own environment, which children inherit by default, so it has to be
 * set before the child starts. The reader checks the shape once and gives null for anything else;
 * both searches take null as a report without findings.
 */
#include "tests/probe/probe_report_reader.h"

#include "tests/support/host_process.h"
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

void DirectProbeReportTo(const std::string &path)
{
    SetEnvironmentVariableA("KELPROBE_REPORT", path.c_str());
    // Otherwise a child that writes no report would be judged by the one an earlier run left.
    DeleteFileA(path.c_str());
}

nlohmann::json ReadProbeReport(const std::string &path)
{
    const std::string text = FileBytes(path);
    // With false as the third argument a parse error throws nothing: it gives a discarded value,
    // which is refused below before its members are looked at.
    const nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
    const bool shaped = !report.is_discarded() && report.is_object() && report.contains("findings") &&
                        report["findings"].is_array() && report.contains("calls") &&
                        report["calls"].is_number_unsigned();
    EXPECT_TRUE(shaped) << "no report of the probe's shape at " << path << ": " << text;
    return shaped ? report : nlohmann::json();
}

std::string FindingsOf(const nlohmann::json &report, const std::vector<std::string> &severities)
{
    std::string lines;
    if (report.is_null())
        return lines;
    for (const nlohmann::json &finding : report["findings"])
        if (std::find(severities.begin(), severities.end(), finding["severity"]) != severities.end())
            lines += finding.dump() + "\n";
    return lines;
}

bool HasFinding(const nlohmann::json &report, const std::string &code, const std::string &severity)
{
    if (report.is_null())
        return false;
    for (const nlohmann::json &finding : report["findings"])
        if (finding["code"] == code && finding["severity"] == severity)
            return true;
    return false;
}

std::string ProbePath()
{
    return BuildOutputDir() + "kelprobe.dll";
}

// The probe's report as the tests read it: the file the probe writes to the
// path in KELPROBE_REPORT, which these helpers point at a scratch file for
// the child processes that load the probe.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Sets KELPROBE_REPORT for the children started from now on, and removes
// any report left at `path`.
void DirectProbeReportTo(const std::string &path);

// The report at `path`; a test failure, and null, when it is missing or is
// not JSON of the report's shape.
nlohmann::json ReadProbeReport(const std::string &path);

// The findings of a report of these severities ("error", "warning"), a
// line each, for failure messages; empty when there are none.
std::string FindingsOf(const nlohmann::json &report, const std::vector<std::string> &severities);

// True when the report has a finding of this code and severity.
bool HasFinding(const nlohmann::json &report, const std::string &code, const std::string &severity);

std::string ProbePath();

// How a case's child process tells the checker what happened: one JSON line
// on standard output per event, written straight to the handle so that a
// crash right after a line cannot lose it.
//
//   {"type": "run", "case": "..."}           a run of the case begins
//   {"type": "finding", "severity": ..., "code": ..., "filter": ..., "case": ..., "message": ...}
//   {"type": "filters", "filters": [...]}    the library case: what the plug-in offers
//   {"type": "done"}                         the case ran to its end
#pragma once

#include "check/finding.h"

#include <optional>
#include <string>
#include <vector>

class CaseReporter {
public:
    CaseReporter(std::optional<std::string> filter, std::string caseName);

    // Names the run that follows; a crash or time-out is reported against it.
    void BeginRun(const std::string &label);
    void Report(FindingCode code, const std::string &message);
    // Reports a code only the first time in this case: a fault that repeats
    // in every run of a case is one finding, not hundreds.
    void ReportOnce(FindingCode code, const std::string &message);
    void SetFilter(std::optional<std::string> filter) { filter_ = std::move(filter); }
    void Send(const nlohmann::json &line);
    void Done();

private:
    std::optional<std::string> filter_;
    std::string caseName_;
    std::string current_;
    std::vector<FindingCode> reported_;
};

// Keeps standard output for the report lines alone: whatever the plug-in
// prints from now on goes nowhere, so that it cannot split a line.
void ReserveOutputForReports();

// Writes one report line at once; usable from an exception filter.
void WriteOutputLine(const char *text, size_t length);

/*
 * Runs one case in a child process and turns its output and its end into a CaseResult.
 * RunCaseInChild starts the child and hands its captured output to ReadLines, which takes it as
 * one JSON object per line. The error output only helps to explain a crash. The end is then judged
 * in a fixed order (not started, out of time, ended early), which adds at most one finding to
 * those the child reported.
 */
#include "check/runner/case_process.h"

#include "check/harness/fault_handlers.h"
#include "win32/child_process.h"

#include <sstream>

namespace {

// The first line that a C++ runtime prints when an exception ends a program.
std::string TerminateLine(const std::string &errors)
{
    const size_t at = errors.find("terminate called");
    if (at == std::string::npos)
        return std::string();
    // With no line break after the match, npos as the count takes the rest of the text.
    const size_t end = errors.find_first_of("\r\n", at);
    return errors.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// abort() at the end of a terminate message is an exception that left the
// plug-in: the runtime found nobody to catch it.
void NameUncaughtException(Finding &finding, const std::string &errors)
{
    const std::string line = TerminateLine(errors);
    if (finding.code != CodeName(FindingCode::Crash) || line.empty())
        return;
    finding.code = CodeName(FindingCode::UncaughtException);
    finding.message = "an exception left the plug-in (" + line + "); " + finding.message +
                      "; expected a result code";
}

// What the child's lines said, before the way it ended is weighed. `faultReported` is set by a
// Timeout finding alone, not by a crash.
struct ChildLines {
    std::vector<Finding> findings;
    nlohmann::json filters;
    std::string lastCase;
    bool done = false;
    bool faultReported = false;
};

ChildLines ReadLines(const std::string &out, const std::string &errors)
{
    ChildLines lines;
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        // With exceptions switched off, text that is not JSON parses to a discarded value, which
        // is no object, so stray output is skipped.
        const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (!line.is_object())
            continue;
        const std::string type = line.value("type", std::string());
        Finding finding;
        // Each run line replaces the one before, so a child that stops early leaves the last case
        // it announced.
        if (type == "run")
            lines.lastCase = line.value("case", std::string());
        else if (type == "filters")
            lines.filters = line["filters"];
        else if (type == "done")
            lines.done = true;
        else if (type == "finding" && FindingFromJson(line, finding)) {
            NameUncaughtException(finding, errors);
            lines.faultReported = lines.faultReported || finding.code == CodeName(FindingCode::Timeout);
            lines.findings.push_back(finding);
        }
    }
    return lines;
}

} // namespace

CaseResult RunCaseInChild(const CaseRequest &request, const std::optional<std::string> &filterId, DWORD budgetMs)
{
    CaseResult result;
    result.request = request;
    const ULONGLONG started = GetTickCount64();
    const ChildResult child = RunChildProcess(BuildCommandLine(CurrentProgramPath(), CaseArguments(request)), budgetMs);
    result.seconds = (GetTickCount64() - started) / 1000.0;
    ChildLines lines = ReadLines(child.out, child.err);
    result.findings = std::move(lines.findings);
    result.filters = std::move(lines.filters);
    // A hang counts whether the child reported it or overran the whole budget; RunFilterCases uses
    // this to skip the filter's later cases.
    result.timedOut = lines.faultReported || child.timedOut;
    const std::string caseName = lines.lastCase.empty() ? request.caseName : lines.lastCase;
    if (!child.started) {
        result.findings.push_back(MakeFinding(FindingCode::CheckerLimit, filterId, caseName,
                                              "the case's process could not be started: " + child.error));
    } else if (child.timedOut) {
        result.findings.push_back(
            MakeFinding(FindingCode::Timeout, filterId, caseName,
                        "the case did not end within " + std::to_string(budgetMs / 1000) + " s and was ended"));
    } else if (!lines.done && child.exitCode != kFaultExitCode) {
        // Without a done line even status 0 ends up here; kFaultExitCode is the one status that
        // does not.
        Finding ended = MakeFinding(FindingCode::Crash, filterId, caseName,
                                    "the case's process ended with status " + std::to_string(child.exitCode) +
                                        " before its end, without a report" +
                                        (child.err.empty() ? std::string() : ": " + child.err.substr(0, 300)));
        // Gets the whole error output, since the terminate line may lie beyond the 300 bytes
        // quoted in the message.
        NameUncaughtException(ended, child.err);
        result.findings.push_back(ended);
    }
    return result;
}

/*
 * Carries out a parsed check request and turns its outcome into an exit status. RunCheckCommand
 * either prints the table of codes and stops, or has RunCheck fill a report, writes the forms
 * asked for and counts the findings. A report that cannot be written ends the run with the usage
 * status, whatever was found.
 */
#include "check/runner/check_command.h"

#include "check/runner/check_report.h"
#include "run/host_core.h"
#include "win32/temporary_file.h"
#include "win32/wide_text.h"

#include <cstdio>

namespace {

// False, said on standard error, when the file cannot be written.
bool WriteReport(const std::string &path, const std::string &text)
{
    if (path == "-") {
        std::fputs(text.c_str(), stdout);
        return true;
    }
    DWORD windowsError = 0;
    if (WriteWholeFile(WideText(path), text, L"kelhost", windowsError))
        return true;
    ReportLine("cannot write '" + path + "' (Windows error " + std::to_string(windowsError) + ")");
    return false;
}

void PrintCodes()
{
    for (size_t i = 0; i < kFindingCodeCount; ++i) {
        const FindingCodeInfo &info = kFindingCodes[i];
        std::printf("%-24s %-8s %s\n", info.name, SeverityName(info.severity), info.meaning);
    }
}

} // namespace

int RunCheckCommand(const CheckRequest &request)
{
    if (request.listCodes) {
        PrintCodes();
        return kCheckPassed;
    }
    CheckReport report;
    std::string error;
    if (!RunCheck(request, report, error)) {
        ReportLine(error);
        return kCheckUsageError;
    }
    // The text report is left out when the JSON goes to standard output, as its lines would break
    // the JSON for a program that reads it.
    const bool jsonOnStdout = request.jsonPath && *request.jsonPath == "-";
    if (!jsonOnStdout)
        std::fputs(ReportText(report).c_str(), stdout);
    if (request.jsonPath && !WriteReport(*request.jsonPath, ReportJson(report)))
        return kCheckUsageError;
    if (request.junitPath && !WriteReport(*request.junitPath, ReportJunit(report)))
        return kCheckUsageError;
    // Warnings fail the run only with `strict`; info findings do not affect the status.
    const bool failed = CountSeverity(report.findings, FindingSeverity::Error) != 0 ||
                        (request.strict && CountSeverity(report.findings, FindingSeverity::Warning) != 0);
    return failed ? kCheckFailed : kCheckPassed;
}

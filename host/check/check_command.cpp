/*
 * Runs the check, writes the reports that were asked for and turns the findings into an exit
 * status. A report that cannot be written ends the command with the usage error, before the
 * findings are weighed.
 */
#include "check_command.h"

#include "check_report.h"

#include <cstdio>
#include <fstream>

namespace {

bool WriteReport(const std::string &path, const std::string &text)
{
    if (path == "-") {
        std::fputs(text.c_str(), stdout);
        return true;
    }
    // Binary mode keeps the line ends as the report has them.
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Flushing first brings out late write errors; a file that did not open fails here too.
    return static_cast<bool>(file.flush());
}

} // namespace

int RunCheckCommand(const CheckRequest &request)
{
    CheckReport report;
    std::string error;
    if (!RunCheck(request, report, error)) {
        std::fprintf(stderr, "kelhost: %s\n", error.c_str());
        return kCheckUsageError;
    }
    // The text report is held back so that stdout stays parseable JSON.
    const bool jsonOnStdout = request.jsonPath && *request.jsonPath == "-";
    if (!jsonOnStdout)
        std::fputs(ReportText(report).c_str(), stdout);
    if (request.jsonPath && !WriteReport(*request.jsonPath, ReportJson(report))) {
        std::fprintf(stderr, "kelhost: cannot write %s\n", request.jsonPath->c_str());
        return kCheckUsageError;
    }
    if (request.junitPath && !WriteReport(*request.junitPath, ReportJunit(report))) {
        std::fprintf(stderr, "kelhost: cannot write %s\n", request.junitPath->c_str());
        return kCheckUsageError;
    }
    const bool failed = CountSeverity(report.findings, FindingSeverity::Error) != 0 ||
                        (request.strict && CountSeverity(report.findings, FindingSeverity::Warning) != 0);
    return failed ? kCheckFailed : kCheckPassed;
}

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
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file.flush());
}

} // namespace

void AddCheckOptions(CLI::App &command, CheckOptions &options)
{
    command.add_option("PLUGIN", options.plugin, "the plug-in DLL to check")->required()->check(CLI::ExistingFile);
    command.add_option("--json", options.jsonPath, "write the findings as JSON to FILE ('-': standard output)");
    command.add_option("--junit", options.junitPath, "write one JUnit test case per case run to FILE");
    command.add_option("--seed", options.seed, "seed of the random contexts; a finding replays with the same seed")
        ->capture_default_str();
    command.add_option("--runs", options.runs, "random contexts per filter")
        ->capture_default_str()
        ->check(CLI::Range(1u, 100000u));
    command.add_option("--timeout", options.timeoutSeconds, "time limit of each call into the plug-in, in seconds")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    command.add_option("--filter", options.filter, "check only this filter (its id, or its index)");
    command.add_flag("--strict", options.strict, "fail on warnings too");
}

int RunCheckCommand(const CheckOptions &options)
{
    CheckReport report;
    std::string error;
    if (!RunCheck(options, report, error)) {
        std::fprintf(stderr, "kelhost: %s\n", error.c_str());
        return kCheckUsageError;
    }
    const bool jsonOnStdout = options.jsonPath && *options.jsonPath == "-";
    if (!jsonOnStdout)
        std::fputs(ReportText(report).c_str(), stdout);
    if (options.jsonPath && !WriteReport(*options.jsonPath, ReportJson(report))) {
        std::fprintf(stderr, "kelhost: cannot write %s\n", options.jsonPath->c_str());
        return kCheckUsageError;
    }
    if (options.junitPath && !WriteReport(*options.junitPath, ReportJunit(report))) {
        std::fprintf(stderr, "kelhost: cannot write %s\n", options.junitPath->c_str());
        return kCheckUsageError;
    }
    const bool failed = CountSeverity(report.findings, Severity::Error) != 0 ||
                        (options.strict && CountSeverity(report.findings, Severity::Warning) != 0);
    return failed ? kCheckFailed : kCheckPassed;
}

int CheckMain(int argc, char **argv)
{
    CLI::App command("Checks a plug-in against the filter interface's contract", "kelhost check");
    CheckOptions options;
    AddCheckOptions(command, options);
    try {
        command.parse(argc, argv);
    } catch (const CLI::ParseError &failure) {
        const int status = command.exit(failure);
        return status == 0 ? kCheckPassed : kCheckUsageError;
    }
    return RunCheckCommand(options);
}

// kelhost: a reference host for KELPO filter plug-ins. It lists a plug-in's
// filters, shows its About box, and runs a filter on image files.
#include "check/case_request.h"
#include "check/runner/check_command.h"
#include "cli/batch_run.h"
#include "cli/batch_worker.h"
#include "cli/command_line.h"
#include "cli/convert_command.h"
#include "cli/listing.h"
#include "run/crash_report.h"
#include "run/host_core.h"
#include "run/report_line.h"
#include "win32/plugin_loader.h"
#include "win32/standard_streams.h"
#include "win32/utf8_arguments.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Runs what the command line asked for; the exit status.
int RunRequest(const HostRequest &request)
{
    switch (request.action) {
    case HostAction::List:
        return ToExitCode(ListFilters(request));
    case HostAction::About:
        return ToExitCode(ShowAbout(request));
    case HostAction::Run:
        return ToExitCode(RunFilterOnFile(request));
    case HostAction::Batch:
        return ToExitCode(RunBatch(request));
    case HostAction::Convert:
        return ToExitCode(ConvertFile(request));
    case HostAction::Check:
        return RunCheckCommand(request.check); // its statuses are its own
    }
    return ToExitCode(ExitStatus::BadInput);
}

// The verbs of `kelhost --help`, parsed as the user typed them.
int RunCommandLine(int argc, char **argv)
{
    try {
        HostRequest request;
        int exitCode = 0;
        if (!ParseCommandLine(argc, argv, request, exitCode))
            return exitCode;
        // The picture alone goes to standard output; boxes, notes and what
        // a plug-in prints go to standard error.
        std::string error;
        if (request.outputPath == kStandardStream && !ReserveStandardOutput(error)) {
            ReportLine(error);
            return ToExitCode(ExitStatus::BadInput);
        }
        return RunRequest(request);
    } catch (const std::bad_alloc &) {
        ReportLine("not enough memory for this image; nothing written");
        return ToExitCode(ExitStatus::BadInput);
    }
}

// A case of `check`, in the child the checker started for it.
int RunCheckCase(int argc, char **argv)
{
    CaseRequest request;
    return ParseCaseArguments(argc - 1, argv + 1, request) ? RunCase(request) : ToExitCode(ExitStatus::BadInput);
}

// What is set up before a verb parses its arguments, once the DLL search is
// restricted (for every verb, before anything is loaded).
enum class SetUp {
    Nothing,      // a case child keeps the fault handling its case gives it
    HostStreams,  // kelhost's crash report, and lines that end in LF alone, as the tools that read them expect
};

struct Verb {
    const char *word; // the first argument; null: any other
    SetUp setUp;
    int (*run)(int argc, char **argv); // parses the arguments its own way and runs them: the exit status
};

// The verbs kelhost starts itself are known by their word; every other
// command line is the user's, for kelhost's parser (which knows its verbs).
constexpr Verb kVerbs[] = {
    {kCaseVerb, SetUp::Nothing, RunCheckCase},              // ParseCaseArguments, then RunCase
    {kBatchWorkerVerb, SetUp::HostStreams, RunBatchWorker}, // its token; its request and files on standard input
    {nullptr, SetUp::HostStreams, RunCommandLine},          // ParseCommandLine, then RunRequest
};

const Verb &VerbOf(const std::vector<std::string> &arguments)
{
    return *std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb &verb) {
        return verb.word == nullptr || (arguments.size() > 1 && arguments[1] == verb.word);
    });
}

} // namespace

int main()
{
    // Before anything is loaded: no DLL of ours or of a plug-in's may come
    // from the current folder or PATH.
    RestrictDllSearch();
    // Any file name: the arguments come in UTF-8, not in the code page.
    std::vector<std::string> arguments = Utf8Arguments();
    std::vector<char *> pointers = ArgumentPointers(arguments);
    const Verb &verb = VerbOf(arguments);
    if (verb.setUp == SetUp::HostStreams) {
        InstallCrashReport();
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
    return verb.run(static_cast<int>(arguments.size()), pointers.data());
}

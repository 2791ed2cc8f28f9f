// kelhost: a reference host for KELPO filter plug-ins. It lists a plug-in's
// filters, shows its About box, and runs a filter on image files.
#include "batch_run.h"
#include "batch_worker.h"
#include "case_request.h"
#include "check_command.h"
#include "command_line.h"
#include "convert_command.h"
#include "crash_report.h"
#include "host_core.h"
#include "listing.h"
#include "plugin_loader.h"
#include "report_line.h"
#include "standard_streams.h"
#include "utf8_arguments.h"

#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <new>

namespace {

ExitStatus Carry(const HostRequest &request)
{
    switch (request.action) {
    case HostAction::List:
        return ListFilters(request);
    case HostAction::About:
        return ShowAbout(request);
    case HostAction::Run:
        return RunFilterOnFile(request);
    case HostAction::Batch:
        return RunBatch(request);
    case HostAction::Convert:
        return ConvertFile(request);
    case HostAction::Check:
        break; // its statuses are its own; main carries it out
    }
    return ExitStatus::BadInput;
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
    const int argc = static_cast<int>(arguments.size());
    char **argv = pointers.data();
    // A case of `check` runs in a child of its own, with its own fault handling.
    CaseRequest caseRequest;
    if (argc > 1 && std::strcmp(argv[1], kCaseVerb) == 0)
        return ParseCaseArguments(argc - 1, argv + 1, caseRequest) ? RunCase(caseRequest)
                                                                   : ToExitCode(ExitStatus::BadInput);
    InstallCrashReport();
    // Lines end in LF alone, as the tools that read kelhost's output expect.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A batch's worker, which takes its files from the batch one by one.
    if (argc > 1 && std::strcmp(argv[1], kBatchWorkerVerb) == 0)
        return RunBatchWorker(argc, argv);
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
        if (request.action == HostAction::Check)
            return RunCheckCommand(request.check);
        return ToExitCode(Carry(request));
    } catch (const std::bad_alloc &) {
        ReportLine("not enough memory for this image; nothing written");
        return ToExitCode(ExitStatus::BadInput);
    }
}

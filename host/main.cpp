// kelhost: a reference host for KELPO filter plug-ins. It lists a plug-in's
// filters, shows its About box, and runs a filter on image files.
#include "batch_run.h"
#include "command_line.h"
#include "crash_report.h"
#include "host_core.h"
#include "listing.h"

#include <fcntl.h>
#include <io.h>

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
    }
    return ExitStatus::BadInput;
}

} // namespace

int main(int argc, char **argv)
{
    InstallCrashReport();
    // Lines end in LF alone, as the tools that read kelhost's output expect.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    try {
        HostRequest request;
        int exitCode = 0;
        if (!ParseCommandLine(argc, argv, request, exitCode))
            return exitCode;
        return ToExitCode(Carry(request));
    } catch (const std::bad_alloc &) {
        ReportLine("not enough memory for this image; nothing written");
        return ToExitCode(ExitStatus::BadInput);
    }
}

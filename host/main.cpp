// kelhost: a reference host for KELPO filter plug-ins. It lists a plug-in's
// filters, shows its About box, and runs a filter on a BMP file.
#include "box_printer.h"
#include "case_request.h"
#include "check_command.h"
#include "command_line.h"
#include "filter_run.h"
#include "plugin_library.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kUsageError = 2;
constexpr int kCrashed = 3;

// A plug-in that crashes must not leave the process waiting in a debugger.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS *exception)
{
    std::fprintf(stderr, "kelhost: crashed with exception 0x%08lx at %p\n",
                 exception->ExceptionRecord->ExceptionCode, exception->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    ExitProcess(kCrashed);
}

bool HasParameters(const kelFilterHeader &filter)
{
    return filter.paramBlock != nullptr && filter.paramBlock->params != nullptr && filter.paramBlock->count != 0;
}

bool HasDialogHooks(const kelFilterHeader &filter)
{
    return filter.paramBlock != nullptr &&
           (filter.paramBlock->dialogOpenProc != nullptr || filter.paramBlock->dialogCloseProc != nullptr);
}

int ListFilters(const PluginLibrary &library)
{
    std::printf("%s\n", library.header().name);
    for (uint32_t i = 0; i < library.filterCount(); ++i) {
        const kelFilterHeader &filter = library.filterHeader(i);
        std::printf("%u\t%s\t%s\tparameters: %s\tdialog hooks: %s\n", i, filter.id, filter.name,
                    HasParameters(filter) ? "yes" : "no", HasDialogHooks(filter) ? "yes" : "no");
    }
    return 0;
}

int ShowAbout(const PluginLibrary &library, bool interactive)
{
    for (uint32_t i = 0; i < library.filterCount(); ++i) {
        kelAboutProc about = library.filterHeader(i).aboutProc;
        if (about == nullptr)
            continue;
        const std::unique_ptr<MessageBoxWatcher> watcher = AnswerAndPrintBoxes(interactive);
        about(0, 0);
        return 0;
    }
    std::fprintf(stderr, "kelhost: the plug-in has no About hook\n");
    return kUsageError;
}

} // namespace

int main(int argc, char **argv)
{
    // A case of `check` runs in a child of its own, with its own fault handling.
    CaseRequest caseRequest;
    if (argc > 1 && std::strcmp(argv[1], kCaseVerb) == 0)
        return ParseCaseArguments(argc - 1, argv + 1, caseRequest) ? RunCase(caseRequest) : kUsageError;
    if (argc > 1 && std::strcmp(argv[1], "check") == 0)
        return CheckMain(argc - 1, argv + 1);
    SetUnhandledExceptionFilter(OnUnhandledException);

    HostCommand command;
    std::string error;
    if (!ParseCommandLine(argc, argv, command, error)) {
        std::fprintf(stderr, "kelhost: %s\n%s", error.c_str(), kUsage);
        return kUsageError;
    }
    std::unique_ptr<PluginLibrary> library = PluginLibrary::Open(command.pluginPath, error);
    if (!library) {
        std::fprintf(stderr, "kelhost: %s\n", error.c_str());
        return kUsageError;
    }
    switch (command.action) {
    case HostAction::List:
        return ListFilters(*library);
    case HostAction::About:
        return ShowAbout(*library, command.interactive);
    case HostAction::Run:
        break;
    }
    std::optional<uint32_t> filter = library->FindFilter(command.filter);
    if (!filter) {
        std::fprintf(stderr, "kelhost: the plug-in has no filter '%s'\n", command.filter.c_str());
        return kUsageError;
    }
    return RunFilter(*library, *filter, command);
}

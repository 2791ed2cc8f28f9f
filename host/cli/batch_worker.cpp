#include "cli/batch_worker.h"

#include "cli/convert_command.h"
#include "cli/request_json.h"
#include "cli/worker_input.h"
#include "cli/worker_progress.h"
#include "run/box_printer.h"
#include "run/host_core.h"
#include "run/report_line.h"

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <new>
#include <optional>

namespace {

struct ResourceUse {
    DWORD gdiObjects;
    unsigned long long privateBytes;
};

ResourceUse CurrentUse()
{
    // The commit charge: what Windows counts as the process's private
    // memory, and what Wine (which gives no private count) counts as touched.
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    // Wine gives no GDI count (0, "not implemented"): there only memory and
    // the number of files recycle a worker.
    return {GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), memory.PagefileUsage};
}

bool RecycleDue(unsigned files, const ResourceUse &afterFirst)
{
    const ResourceUse now = CurrentUse();
    return files >= kFilesPerWorker || now.gdiObjects > afterFirst.gdiObjects + kGdiGrowthLimit ||
           now.privateBytes > afterFirst.privateBytes + kMemoryGrowthLimit;
}

// One file, as a one-file run (or, with no plug-in, a one-file conversion)
// would do it. A picture too large for what is left of the address space
// fails alone, and the worker is then replaced.
ExitStatus RunOneFile(const PluginLibrary *library, HostRequest &request, const std::string &line, bool &outOfMemory)
{
    const size_t tab = line.find('\t');
    request.inputs = {line.substr(0, tab)};
    request.outputPath = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    try {
        return library != nullptr ? RunFilterWith(*library, request) : ConvertFile(request);
    } catch (const std::bad_alloc &) {
        ReportLine("not enough memory for this image; nothing written");
        outOfMemory = true;
        return ExitStatus::BadInput;
    }
}

} // namespace

std::vector<std::string> BatchWorkerArguments(const std::string &token)
{
    return {kBatchWorkerVerb, token};
}

std::string BatchWorkerRequest(const HostRequest &batch)
{
    HostRequest run = batch;
    run.action = batch.filter.empty() ? HostAction::Convert : HostAction::Run;
    // Each file comes on a line of its own, and goes where that line says.
    run.inputs.clear();
    run.outputDir.clear();
    return RequestToJson(run);
}

int RunBatchWorker(int argc, char **argv)
{
    if (argc != 3)
        return ToExitCode(ExitStatus::BadInput);
    const std::string token = argv[2];
    WorkerInput input;
    HostRequest request;
    std::string line;
    std::string error = "no request on standard input";
    if (!input.ReadLine(line) || !RequestFromJson(line, request, error)) {
        ReportLine("batch worker: " + error);
        return ToExitCode(ExitStatus::BadInput);
    }
    ExitStatus status = ExitStatus::Done;
    const bool converts = request.action == HostAction::Convert;
    const std::unique_ptr<PluginLibrary> library = converts ? nullptr : OpenRequestedPlugin(request, status);
    if (!library && !converts)
        return ToExitCode(status);
    // The hooks that answer the plug-in's windows, set once for every file.
    std::optional<LastingUnattendedWindows> windows;
    if (!converts && !request.interactive)
        windows.emplace();
    WorkerProgress progress = WorkerProgress::Open(token);
    // Held lines stay held in a buffer of the worker's own choosing: the C
    // runtime's choice for a pipe differs from one runtime to another.
    static char held_lines[4096];
    std::setvbuf(stdout, held_lines, _IOFBF, sizeof(held_lines));
    unsigned files = 0;
    unsigned held = 0; // status lines printed since the last flush
    ResourceUse afterFirst = {};
    while (input.ReadLine(line)) {
        progress.Began(files + 1);
        bool outOfMemory = false;
        status = RunOneFile(library.get(), request, line, outOfMemory);
        if (++files == 1)
            afterFirst = CurrentUse();
        const bool last = outOfMemory || RecycleDue(files, afterFirst);
        // Not printf, which writes its line out at once under Wine.
        std::fputs((token + " " + std::to_string(ToExitCode(status)) + (last ? " last\n" : "\n")).c_str(), stdout);
        // Anything the file printed went out with the lines held before
        // it, so only the status lines of files that ended well and
        // silently are held, and the batch can tell those from the
        // progress memory if this worker ends without a word.
        if (!progress || last || status != ExitStatus::Done || ++held == kStatusesHeld || !input.LineWaiting()) {
            std::fflush(stdout);
            held = 0;
        }
        if (last)
            break;
    }
    return 0;
}

/*
 * Plans the batch, makes its output folders, then runs one thread per job, each driving its own
 * WorkerSlot. The slots draw on one shared queue and hand their outcomes to one shared report. A
 * planning or folder error ends the batch with BadInput before a worker starts, and a dry run
 * stops before folders are made.
 */
#include "cli/batch_run.h"

#include "cli/batch_inputs.h"
#include "cli/batch_plan.h"
#include "cli/batch_report.h"
#include "cli/worker_slot.h"
#include "run/report_line.h"
#include "win32/child_process.h"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace {

unsigned JobsFor(const HostRequest &request, size_t items)
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    // Zero jobs means one per processor. The cap by items turns 8 wanted for 3 items into 3, and
    // an empty shard into 0: no thread starts, yet the summary is still printed.
    const unsigned wanted = request.jobs != 0 ? request.jobs : std::max<unsigned>(system.dwNumberOfProcessors, 1);
    return static_cast<unsigned>(std::min<size_t>(wanted, items));
}

double SecondsSince(ULONGLONG start)
{
    return static_cast<double>(GetTickCount64() - start) / 1000.0;
}

// The items of this run: every input expanded and planned, then this shard.
bool PlanItems(const HostRequest &request, std::vector<BatchItem> &items)
{
    std::vector<BatchInput> inputs;
    std::vector<BatchItem> planned;
    std::string error;
    // The || keeps PlanBatch from running on a failed expansion, so `error` holds the message of
    // whichever step failed.
    if (!ExpandBatchInputs(request.inputs, request.recursive, inputs, error) ||
        !PlanBatch(request.outputFormat, request.outputDir, PrintedSeparator(request.outputDir, request.inputs), inputs,
                   planned, error)) {
        ReportLine(error);
        return false;
    }
    items = TakeShard(planned, request.shardIndex, request.shardCount);
    return true;
}

} // namespace

ExitStatus RunBatch(const HostRequest &request)
{
    const ULONGLONG start = GetTickCount64();
    std::vector<BatchItem> items;
    if (!PlanItems(request, items))
        return ExitStatus::BadInput;
    if (request.dryRun) {
        PrintDryRun(items, request.json);
        return ExitStatus::Done;
    }
    std::string error;
    MadeFolders folders; // those left empty by the end go again
    if (!MakeOutputFolders(items, folders, error)) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    // Each worker keeps its own --timeout, for loading and for each run; this
    // limit only catches a worker that could not even enforce that.
    const DWORD limit = request.timeoutSeconds == 0 ? INFINITE : (request.timeoutSeconds * 2 + 30) * 1000;
    const std::string program = CurrentProgramPath();
    BatchReport report({request.json, request.quiet}, items.size());
    BatchQueue queue{items, JobsFor(request, items.size())};
    // Captures by reference, which holds only because every thread is joined before these locals
    // go.
    const auto work = [&] {
        WorkerSlot slot(request, program, limit, queue);
        size_t index = 0;
        for (FileOutcome outcome; slot.RunNext(index, outcome);)
            report.Add(index, items[index], outcome);
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < queue.slots; ++j)
        workers.emplace_back(work);
    // Joined before Finish, so that every outcome is in the totals.
    for (std::thread &worker : workers)
        worker.join();
    return report.Finish(SecondsSince(start));
}

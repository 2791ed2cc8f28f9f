#include "batch_run.h"

#include "batch_inputs.h"
#include "batch_plan.h"
#include "batch_report.h"
#include "child_process.h"
#include "command_line.h"
#include "report_line.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

namespace {

ExitStatus StatusOf(const ChildResult &child)
{
    if (!child.started)
        return ExitStatus::BadInput;
    if (child.timedOut)
        return ExitStatus::TimedOut;
    if (child.exitCode <= static_cast<DWORD>(ToExitCode(ExitStatus::TimedOut)))
        return static_cast<ExitStatus>(child.exitCode);
    return ExitStatus::PluginCrashed; // ended by the system, past any report of ours
}

std::vector<std::string> LinesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string prefix = "kelhost: ";
        lines.push_back(line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line);
    }
    return lines;
}

// The child's message boxes (its stdout) and notes (its stderr); on a
// failure its last line on stderr says why.
FileOutcome OutcomeOf(const ChildResult &child, double seconds)
{
    FileOutcome outcome;
    outcome.status = StatusOf(child);
    outcome.seconds = seconds;
    outcome.messages = LinesOf(child.out);
    std::vector<std::string> notes = LinesOf(child.err);
    if (!child.started) {
        outcome.reason = child.error;
    } else if (child.timedOut) {
        outcome.reason = "no answer within the batch's time limit";
    } else if (outcome.status != ExitStatus::Done) {
        outcome.reason = notes.empty() ? "ended with no message" : notes.back();
        if (!notes.empty())
            notes.pop_back();
    }
    outcome.messages.insert(outcome.messages.end(), notes.begin(), notes.end());
    return outcome;
}

unsigned JobsFor(const HostRequest &request, size_t items)
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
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
    if (!ExpandBatchInputs(request.inputs, request.recursive, inputs, error) ||
        !PlanBatch(request, inputs, planned, error)) {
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
    if (!MakeOutputFolders(items, error)) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    // Each child keeps its own --timeout, for loading and for the run; this
    // limit only catches a child that could not even enforce that.
    const DWORD limit = request.timeoutSeconds == 0 ? INFINITE : (request.timeoutSeconds * 2 + 30) * 1000;
    const std::string program = CurrentProgramPath();
    BatchReport report({request.json, request.quiet}, items.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < items.size(); i = next++) {
            const ULONGLONG fileStart = GetTickCount64();
            const std::vector<std::string> args = SingleRunArguments(request, items[i].input, items[i].output);
            const ChildResult child = RunChildProcess(BuildCommandLine(program, args), limit);
            report.Add(items[i], OutcomeOf(child, SecondsSince(fileStart)));
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < JobsFor(request, items.size()); ++j)
        workers.emplace_back(work);
    for (std::thread &worker : workers)
        worker.join();
    return report.Finish(SecondsSince(start));
}

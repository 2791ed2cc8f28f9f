#include "cli/worker_slot.h"

#include "cli/batch_worker.h"

#include <atomic>
#include <cstdlib>

namespace {

// The status of a worker that ended during a file, by its exit code.
ExitStatus StatusOfEnd(DWORD exitCode)
{
    if (exitCode != 0 && exitCode <= static_cast<DWORD>(ToExitCode(ExitStatus::TimedOut)))
        return static_cast<ExitStatus>(exitCode);
    return ExitStatus::PluginCrashed; // ended by the system, past any report of ours, or with no word
}

// A word that no message of a plug-in's will start with by chance.
std::string NewToken()
{
    static std::atomic<unsigned> count{0};
    return "kelhost-worker-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) + "-" +
           std::to_string(++count);
}

// A file's line for the worker.
std::string LineOf(const BatchItem &item)
{
    return item.input + "\t" + item.output;
}

// The longest line handed over ahead. The batch writes a file's line
// before it reads what the worker printed for the file before: a line
// that did not fit in the pipe's buffer (4 KB) beside the one before it
// would wait for the worker to read it, while the worker might be waiting
// for the batch to read its output.
constexpr size_t kAheadBytes = 1024;

// The worker's lines for a file: message boxes as they are, the host's
// "kelhost: " lines without that start; on a failure the last of these says why.
void Sort(const std::vector<std::string> &lines, FileOutcome &outcome)
{
    const std::string prefix = "kelhost: ";
    size_t reasonAt = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0)
            reasonAt = i;
    if (outcome.status == ExitStatus::Done)
        reasonAt = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool host = lines[i].compare(0, prefix.size(), prefix) == 0;
        std::string text = host ? lines[i].substr(prefix.size()) : lines[i];
        if (i == reasonAt)
            outcome.reason = std::move(text);
        else if (host && text.compare(0, 6, "note: ") == 0)
            outcome.notes.push_back(std::move(text));
        else
            outcome.messages.push_back(std::move(text));
    }
    if (outcome.status != ExitStatus::Done && outcome.reason.empty())
        outcome.reason = "the worker ended with no message";
}

} // namespace

WorkerSlot::WorkerSlot(const HostRequest &request, const std::string &program, DWORD limitMs)
    : runRequest_(BatchWorkerRequest(request)), program_(program), limitMs_(limitMs)
{
}

bool WorkerSlot::StartWorker(std::string &error)
{
    token_ = NewToken();
    handedAhead_ = false;
    if (!worker_.Start(BuildCommandLine(program_, BatchWorkerArguments(token_)), error))
        return false;
    // A worker that has gone already says why on its output, which Collect
    // reads either way.
    worker_.WriteLine(runRequest_);
    return true;
}

FileOutcome WorkerSlot::Run(const BatchItem &item, const BatchItem *following)
{
    const ULONGLONG start = GetTickCount64();
    FileOutcome outcome;
    std::string error;
    if (!worker_.running() && !StartWorker(error)) {
        outcome.status = ExitStatus::BadInput;
        outcome.reason = error;
        return outcome;
    }
    // A worker that has gone already (its plug-in would not load) says why
    // on its output, which Collect reads either way.
    if (!handedAhead_)
        worker_.WriteLine(LineOf(item));
    handedAhead_ = following != nullptr && LineOf(*following).size() <= kAheadBytes &&
                   worker_.WriteLine(LineOf(*following));
    outcome = Collect();
    outcome.seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
    return outcome;
}

FileOutcome WorkerSlot::Collect()
{
    const ULONGLONG deadline = limitMs_ == INFINITE ? LiveChild::kNoDeadline : GetTickCount64() + limitMs_;
    const std::string end = token_ + " ";
    FileOutcome outcome;
    std::vector<std::string> lines;
    for (std::string line;;) {
        const LiveChild::Read read = worker_.ReadLine(line, deadline);
        if (read == LiveChild::Read::TimedOut) {
            worker_.End();
            outcome.status = ExitStatus::TimedOut;
            Sort(lines, outcome);
            outcome.reason = "no answer within the batch's time limit";
            return outcome;
        }
        if (read == LiveChild::Read::Ended) {
            outcome.status = StatusOfEnd(worker_.WaitAndEnd());
            break;
        }
        if (line.compare(0, end.size(), end) != 0) {
            lines.push_back(line);
            continue;
        }
        char *rest = nullptr;
        outcome.status = static_cast<ExitStatus>(std::strtol(line.c_str() + end.size(), &rest, 10));
        if (std::string(rest) == " last")
            worker_.WaitAndEnd();
        break;
    }
    Sort(lines, outcome);
    return outcome;
}

#include "cli/worker_slot.h"

#include "cli/batch_worker.h"

#include <algorithm>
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

// The most files a worker holds at once, the one it runs included. Half
// of them are handed over again whenever half have run: a worker that
// would run out waits for one round trip of the batch's, not one a file.
constexpr size_t kHeldAhead = 8;

// The most bytes of lines a worker holds ahead of the one it runs. The
// batch writes lines before it reads what the worker printed: lines that
// did not fit in the pipe's buffer (4 KB) would wait for the worker to
// read them, while the worker might be waiting for the batch to read its
// output.
constexpr size_t kAheadBytes = 2048;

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

WorkerSlot::WorkerSlot(const HostRequest &request, const std::string &program, DWORD limitMs, BatchQueue &queue)
    : runRequest_(BatchWorkerRequest(request)), program_(program), limitMs_(limitMs), queue_(queue)
{
}

bool WorkerSlot::StartWorker(std::string &error)
{
    token_ = NewToken();
    handed_ = 0;
    heard_ = 0;
    progress_ = WorkerProgress::Create(token_);
    if (!worker_.Start(BuildCommandLine(program_, BatchWorkerArguments(token_)), error))
        return false;
    // A worker that has gone already says why on its output, which Collect
    // reads either way.
    worker_.WriteLine(runRequest_);
    return true;
}

void WorkerSlot::TakeFiles()
{
    if (handed_ > kHeldAhead / 2)
        return;
    // Near the batch's end the files left are shared out fairly, so that
    // no worker sits idle while another still holds several.
    const size_t left = queue_.items.size() - std::min(queue_.next.load(), queue_.items.size());
    const size_t share = std::max<size_t>(left / (2 * std::max(queue_.slots, 1u)), 1);
    for (size_t wanted = std::min(kHeldAhead - taken_.size(), share); wanted != 0; --wanted) {
        const size_t index = queue_.next++;
        if (index >= queue_.items.size())
            break;
        taken_.push_back({index, GetTickCount64()});
    }
}

void WorkerSlot::HandOver()
{
    if (handed_ == taken_.size())
        return; // the worker holds every file taken
    size_t aheadBytes = 0;
    for (size_t i = 1; i < handed_; ++i)
        aheadBytes += LineOf(queue_.items[taken_[i].index]).size() + 1;
    std::string lines;
    size_t count = 0;
    for (size_t i = handed_; i < taken_.size(); ++i) {
        const std::string line = LineOf(queue_.items[taken_[i].index]);
        // The line the worker runs next goes over whatever its length.
        if (i != 0 && aheadBytes + line.size() + 1 > kAheadBytes)
            break;
        if (i != 0)
            aheadBytes += line.size() + 1;
        lines += (count++ == 0 ? "" : "\n") + line;
    }
    if (count == 0 || !worker_.WriteLine(lines))
        return; // a worker that has gone says why on its output, which Collect reads
    const ULONGLONG now = GetTickCount64();
    for (size_t i = handed_; i < handed_ + count; ++i)
        taken_[i].handedAt = now;
    handed_ += count;
}

bool WorkerSlot::RunNext(size_t &index, FileOutcome &outcome)
{
    TakeFiles();
    if (taken_.empty())
        return false;
    index = taken_.front().index;
    outcome = FileOutcome();
    if (!settled_.empty()) {
        outcome = std::move(settled_.front());
        settled_.pop_front();
        taken_.pop_front();
        return true;
    }
    std::string error;
    if (!worker_.running() && !StartWorker(error)) {
        outcome.status = ExitStatus::BadInput;
        outcome.reason = error;
        taken_.pop_front();
        return true;
    }
    HandOver();
    outcome = Collect();
    const ULONGLONG now = GetTickCount64();
    outcome.seconds = static_cast<double>(now - std::max(lastEnd_, taken_.front().handedAt)) / 1000.0;
    lastEnd_ = now;
    taken_.pop_front();
    // The files handed to a worker that has gone go to the next one.
    handed_ = worker_.running() && handed_ != 0 ? handed_ - 1 : 0;
    return true;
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
            outcome.reason = "no answer within the batch's time limit";
            return AfterWorkerGone(std::move(lines), outcome);
        }
        if (read == LiveChild::Read::Ended) {
            outcome.status = StatusOfEnd(worker_.WaitAndEnd());
            return AfterWorkerGone(std::move(lines), outcome);
        }
        if (line.compare(0, end.size(), end) != 0) {
            lines.push_back(line);
            continue;
        }
        ++heard_;
        char *rest = nullptr;
        outcome.status = static_cast<ExitStatus>(std::strtol(line.c_str() + end.size(), &rest, 10));
        if (std::string(rest) == " last")
            worker_.WaitAndEnd();
        break;
    }
    Sort(lines, outcome);
    return outcome;
}

FileOutcome WorkerSlot::AfterWorkerGone(std::vector<std::string> lines, FileOutcome ending)
{
    // The batch's own reason, when it ended the worker, stands over the lines'.
    const std::string batchReason = ending.reason;
    const auto endingAlone = [&](const std::vector<std::string> &itsLines) {
        Sort(itsLines, ending);
        if (!batchReason.empty())
            ending.reason = batchReason;
        return ending;
    };
    // The file it was on, counted from 1; it can only have begun files it held.
    const unsigned front = heard_ + 1;
    const unsigned on = std::min(progress_.began(), heard_ + static_cast<unsigned>(handed_));
    if (on <= front)
        return endingAlone(lines);
    // Whatever came after the last status heard is the front file's: a
    // file that printed anything sent the held status lines before it.
    FileOutcome done;
    Sort(lines, done);
    for (unsigned file = front + 1; file < on; ++file)
        settled_.push_back(FileOutcome());
    settled_.push_back(endingAlone({}));
    return done;
}

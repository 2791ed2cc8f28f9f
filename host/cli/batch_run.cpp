#include "batch_run.h"

#include "child_process.h"
#include "command_line.h"
#include "host_core.h"
#include "lower_case.h"
#include "report_line.h"
#include "wide_text.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace {

struct BatchItem {
    std::string input;
    std::string output;
};

std::string StemOf(const std::string &path)
{
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// OUTDIR/NAME.EXT for each input; false when two inputs would share an output.
bool PlanOutputs(const HostRequest &request, std::vector<BatchItem> &items)
{
    std::string dir = request.outputDir;
    if (dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    std::map<std::string, std::string> taken; // output, in lower case, to its input
    for (const std::string &input : request.inputs) {
        const std::string output = dir + StemOf(input) + ExtensionOf(request.batchFormat);
        const auto [place, added] = taken.emplace(Lower(output), input);
        if (!added) {
            ReportLine("'" + input + "' and '" + place->second + "' would both be written to '" + output +
                       "'; nothing ran");
            return false;
        }
        items.push_back({input, output});
    }
    return true;
}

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

// The child's own account of what went wrong: its last line on stderr.
std::string ReasonOf(const ChildResult &child)
{
    if (!child.started)
        return child.error;
    if (child.timedOut)
        return "no answer within the batch's time limit";
    std::string text = child.err;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    text = text.substr(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
    const std::string prefix = "kelhost: ";
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

// The child's notes (metadata not kept, a picture left unchanged), passed on
// to our stderr as they stand: a file that went through still says them.
void PassOnNotes(const ChildResult &child)
{
    const std::string prefix = "kelhost: note: ";
    for (size_t start = 0; start < child.err.size();) {
        const size_t end = std::min(child.err.find('\n', start), child.err.size());
        if (child.err.compare(start, prefix.size(), prefix) == 0)
            std::fprintf(stderr, "%s\n", child.err.substr(start, end - start).c_str());
        start = end + 1;
    }
    std::fflush(stderr);
}

class BatchReport {
public:
    void Add(const BatchItem &item, const ChildResult &child)
    {
        const ExitStatus status = StatusOf(child);
        const std::lock_guard<std::mutex> lock(lock_);
        PassOnNotes(child);
        std::fwrite(child.out.data(), 1, child.out.size(), stdout); // the plug-in's message boxes
        if (status == ExitStatus::Done) {
            std::printf("%s -> %s: done\n", item.input.c_str(), item.output.c_str());
            ++done_;
        } else {
            std::printf("%s: %s (status %d): %s\n", item.input.c_str(),
                        status == ExitStatus::Refused ? "refused" : "failed", ToExitCode(status),
                        ReasonOf(child).c_str());
            ++(status == ExitStatus::Refused ? refused_ : failed_);
        }
        std::fflush(stdout);
        if (Severity(status) > Severity(worst_))
            worst_ = status;
    }
    ExitStatus Finish() const
    {
        std::printf("%u done, %u refused, %u failed\n", done_, refused_, failed_);
        std::fflush(stdout);
        return worst_;
    }

private:
    std::mutex lock_;
    unsigned done_ = 0;
    unsigned refused_ = 0;
    unsigned failed_ = 0;
    ExitStatus worst_ = ExitStatus::Done;
};

unsigned JobsFor(const HostRequest &request, size_t items)
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const unsigned wanted = request.jobs != 0 ? request.jobs : std::max<unsigned>(system.dwNumberOfProcessors, 1);
    return static_cast<unsigned>(std::min<size_t>(wanted, items));
}

} // namespace

ExitStatus RunBatch(const HostRequest &request)
{
    std::vector<BatchItem> items;
    if (!PlanOutputs(request, items))
        return ExitStatus::BadInput;
    if (!CreateDirectoryW(WideText(request.outputDir).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        ReportLine("cannot make the output folder '" + request.outputDir + "'");
        return ExitStatus::BadInput;
    }
    // Each child keeps its own --timeout, for loading and for the run; this
    // limit only catches a child that could not even enforce that.
    const DWORD limit = request.timeoutSeconds == 0 ? INFINITE : (request.timeoutSeconds * 2 + 30) * 1000;
    const std::string program = CurrentProgramPath();
    BatchReport report;
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < items.size(); i = next++) {
            const std::vector<std::string> args = SingleRunArguments(request, items[i].input, items[i].output);
            report.Add(items[i], RunChildProcess(BuildCommandLine(program, args), limit));
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < JobsFor(request, items.size()); ++j)
        workers.emplace_back(work);
    for (std::thread &worker : workers)
        worker.join();
    return report.Finish();
}

/*
 * Plans a plug-in's cases, runs them in child processes and merges what they report. RunCheck runs
 * the library case alone first, because its filter list decides the rest, then fills two parallel
 * lists, requests and filter ids, whose equal positions belong together. RunFilterCases shares
 * them out among worker threads and stores each result at its request's position, so the report's
 * order does not depend on which child ends first. MergeFindings then reduces the findings to one
 * per code and filter, while report.cases keeps them unmerged. Source lines are added last, to the
 * merged findings.
 */
#include "check/runner/checker.h"

#include "check/runner/source_lines.h"
#include "win32/lower_case.h"
#include "win32/nearest_word.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Each worker waits for its own child, so this also limits the children that run at once.
constexpr unsigned kMaxParallelCases = 8;
// Backstops for a whole child, in units of the per-call limit: a case makes
// at most about a hundred calls, the endurance case one per random run.
constexpr DWORD kCallsPerCase = 120;
constexpr DWORD kEnduranceSlack = 20;

// `index` is what the child is told; a filter without an id can still be selected by its index.
struct PlannedFilter {
    uint32_t index;
    std::optional<std::string> id;
};

bool SameId(const std::string &a, const std::string &b)
{
    return Lower(a) == Lower(b);
}

// Anything but an array, such as the null left by a library case that listed nothing, gives an
// empty plan. A filter without a "runnable" entry counts as not runnable.
std::vector<PlannedFilter> ListedFilters(const nlohmann::json &filters)
{
    std::vector<PlannedFilter> planned;
    if (!filters.is_array())
        return planned;
    for (const nlohmann::json &filter : filters) {
        if (!filter.value("runnable", false))
            continue;
        // Read as plain JSON because asking for a string would throw on a null id.
        const nlohmann::json id = filter.value("id", nlohmann::json(nullptr));
        planned.push_back({filter.value("index", 0u),
                           id.is_string() ? std::optional<std::string>(id.get<std::string>()) : std::nullopt});
    }
    return planned;
}

bool SelectFilters(std::vector<PlannedFilter> &filters, const std::optional<std::string> &wanted, std::string &error)
{
    if (!wanted)
        return true;
    std::vector<PlannedFilter> selected;
    for (const PlannedFilter &filter : filters) {
        // The index is compared as text: "2" selects index 2, "02" does not.
        if ((filter.id && SameId(*filter.id, *wanted)) || std::to_string(filter.index) == *wanted)
            selected.push_back(filter);
    }
    if (selected.empty()) {
        std::vector<std::string> ids;
        for (const PlannedFilter &filter : filters)
            if (filter.id)
                ids.push_back(*filter.id);
        const std::string nearest = NearestWord(*wanted, ids);
        error = "the plug-in has no filter '" + *wanted + "'" + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
        return false;
    }
    filters = selected;
    return true;
}

// With a limit of 1000 ms per call, an ordinary case gets 120 s and an endurance case of 200 runs
// gets (200 + 20) * 1000 ms, or 220 s.
DWORD BudgetFor(const CaseRequest &request)
{
    const DWORD calls = request.caseName == kEnduranceCase ? request.runs + kEnduranceSlack : kCallsPerCase;
    return request.timeoutMs * calls;
}

// Runs the planned cases, several children at a time. A filter that hung in
// one case is not run again: its remaining cases are skipped and said so.
void RunFilterCases(const std::vector<CaseRequest> &requests, const std::vector<std::optional<std::string>> &ids,
                    std::vector<CaseResult> &results)
{
    // Sized before the threads start: each worker writes only the elements whose index it drew, so
    // no lock is needed as long as the vector does not grow.
    results.resize(requests.size());
    std::atomic<size_t> next{0};
    std::mutex hungLock;
    std::set<uint32_t> hung;
    auto work = [&] {
        // The atomic increment hands each index to one worker; `continue` below still draws the
        // next.
        for (size_t i = next++; i < requests.size(); i = next++) {
            const CaseRequest &request = requests[i];
            {
                // The lock is released before the child starts, or the workers would wait for one
                // another. A case of the same filter that is already running when another hangs
                // runs to its own end.
                std::lock_guard<std::mutex> lock(hungLock);
                if (hung.count(request.filterIndex) != 0) {
                    results[i].request = request;
                    results[i].findings.push_back(MakeFinding(FindingCode::Skipped, ids[i], request.caseName,
                                                              "not run: the filter hung in an earlier case"));
                    continue;
                }
            }
            results[i] = RunCaseInChild(request, ids[i], BudgetFor(request));
            if (results[i].timedOut) {
                std::lock_guard<std::mutex> lock(hungLock);
                hung.insert(request.filterIndex);
            }
        }
    };
    // hardware_concurrency may answer 0 when it does not know: 0 gives 1 worker, 4 gives 4 and 16
    // gives 8.
    const unsigned workers = std::max(1u, std::min(kMaxParallelCases, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back(work);
    // The threads use this function's locals by reference, so they must end before it returns.
    for (std::thread &thread : threads)
        thread.join();
}

int Rank(FindingSeverity severity)
{
    return severity == FindingSeverity::Error ? 0 : severity == FindingSeverity::Warning ? 1 : 2;
}

// One finding per code and filter, the first in plan order, with how often
// it came back; errors first.
std::vector<Finding> MergeFindings(const std::vector<CaseResult> &cases)
{
    std::vector<Finding> merged;
    std::map<std::pair<std::string, std::string>, size_t> seen;
    std::vector<size_t> repeats;
    for (const CaseResult &result : cases) {
        for (const Finding &finding : result.findings) {
            // "\n" stands for a finding without a filter and keeps it apart from a filter whose id
            // is empty.
            const auto key = std::make_pair(finding.code, finding.filter.value_or(std::string("\n")));
            const auto found = seen.find(key);
            if (found != seen.end()) {
                ++repeats[found->second];
                continue;
            }
            // Taken before push_back, so it is the position the finding is about to get; `repeats`
            // grows in step with `merged`.
            seen[key] = merged.size();
            merged.push_back(finding);
            repeats.push_back(0);
        }
    }
    for (size_t i = 0; i < merged.size(); ++i) {
        if (repeats[i] != 0)
            merged[i].message += " (and in " + std::to_string(repeats[i]) + " more case" +
                                 (repeats[i] == 1 ? "" : "s") + ")";
    }
    // Must follow the loop above, since `repeats` goes by the unsorted positions. A stable sort
    // keeps plan order within one severity.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Finding &a, const Finding &b) { return Rank(a.severity) < Rank(b.severity); });
    return merged;
}

} // namespace

size_t CountSeverity(const std::vector<Finding> &findings, FindingSeverity severity)
{
    return static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                             [severity](const Finding &f) { return f.severity == severity; }));
}

bool RunCheck(const CheckRequest &options, CheckReport &report, std::string &error)
{
    report.plugin = options.plugin;
    report.seed = options.seed;
    CaseRequest base;
    base.plugin = options.plugin;
    base.seed = options.seed;
    base.runs = options.runs;
    base.timeoutMs = static_cast<DWORD>(options.timeoutSeconds * 1000);

    CaseRequest library = base;
    library.caseName = kLibraryCase;
    report.cases.push_back(RunCaseInChild(library, std::nullopt, BudgetFor(library)));
    std::vector<PlannedFilter> filters = ListedFilters(report.cases.front().filters);
    if (!SelectFilters(filters, options.filter, error))
        return false;

    std::vector<CaseRequest> requests;
    std::vector<std::optional<std::string>> ids;
    // Without a filter list nothing more is planned, and the report holds the library case alone.
    if (!report.cases.front().filters.is_null()) {
        CaseRequest hooks = base;
        hooks.caseName = kHooksCase;
        hooks.filterIndex = UINT32_MAX; // of no one filter: a hang here skips nobody's cases
        requests.push_back(hooks);
        ids.push_back(std::nullopt);
    }
    for (const PlannedFilter &filter : filters) {
        for (const std::string &name : FilterCaseNames()) {
            CaseRequest request = base;
            request.caseName = name;
            request.filterIndex = filter.index;
            requests.push_back(request);
            ids.push_back(filter.id);
        }
    }
    std::vector<CaseResult> results;
    RunFilterCases(requests, ids, results);
    // The library case stays in front, so for a code it shares with a later case under the same
    // key its finding is the one kept.
    report.cases.insert(report.cases.end(), results.begin(), results.end());
    report.findings = MergeFindings(report.cases);
    // DbgHelp is single-threaded; the workers have all been joined by now.
    const SourceLines lines(options.plugin);
    for (Finding &finding : report.findings)
        finding.message = lines.Annotate(finding.message);
    return true;
}

// The plug-in as a whole: that it loads and unloads cleanly, its library
// entry leaving nothing behind, exports its three entry points by name and
// as ordinals 1 to 3, and describes itself with well-formed records. It
// ends by telling the checker which filters there are, so that their own
// cases can follow.
#include "check/cases/cases.h"

#include "check/cases/descriptor_rules.h"
#include "check/harness/entry_watch.h"
#include "check/harness/fault_handlers.h"
#include "check/harness/plugin_threads.h"
#include "check/harness/resource_ledger.h"
#include "check/harness/run_verdicts.h"
#include "run/plugin_library.h"
#include "win32/path_parts.h"
#include "win32/readable_memory.h"
#include "win32/wide_text.h"

#include <map>
#include <set>

namespace {

constexpr int kLoadCycles = 20;
constexpr uint32_t kMaxFilters = 1024;
// The interface sets no limit on a text; past this a host's list or title
// bar may cut it, which is worth a warning. Past the second a text that
// goes on is taken as one that has no end.
constexpr size_t kLongTextLength = 255;
constexpr size_t kMaxTextLength = 4096;
constexpr int32_t kParamTypeCount = 13;

// A thread that the library entry starts and that still runs at the unload
// would run on into code that is no longer there: it is stopped before the
// unload, reported and ended after it.
void ReportThreadsAtUnload(const std::vector<DWORD> &running, CaseReporter &reporter)
{
    if (running.empty())
        return;
    reporter.ReportOnce(FindingCode::ThreadLeftRunning,
                        "a thread started while the library loaded was still running when it unloaded, and would "
                        "have run on into code that is no longer there; the checker ended it; expected none "
                        "started, or every one ended before the unload");
    EndThreads(running);
}

// What the library entry made at one load and left alive after the unload,
// by kind and maker: "2 heap blocks from malloc, 1 GDI object from CreateSolidBrush".
std::string DescribeLeftBehind(const std::vector<LiveResource> &left)
{
    std::map<std::pair<ResourceKind, std::string>, size_t> groups;
    for (const LiveResource &resource : left)
        ++groups[{resource.kind, resource.creator}];
    std::string text;
    for (const auto &group : groups)
        text += (text.empty() ? "" : ", ") + Plural(group.second, KindName(group.first.first)) + " from " +
                group.first.second;
    return text;
}

using MakerCounts = std::map<std::pair<ResourceKind, std::string>, uint32_t>;

// What a static C++ runtime of a mingw build with posix threads keeps for
// itself at every load and never frees, by the function that makes it:
// libstdc++'s emergency pool for exceptions and winpthreads' records of the
// loading thread and of the mutexes that registering the unwind tables
// locks (4 blocks from malloc, 1 from calloc), and that thread's unnamed
// event. Measured here; a plug-in's own leak shows on top of it, and
// anything else (a named object, a mutex, a block from HeapAlloc) is never
// the runtime's.
uint32_t RuntimeKeepsPerLoad(const std::pair<ResourceKind, std::string> &maker)
{
    static const std::map<std::pair<ResourceKind, std::string>, uint32_t> kKept = {
        {{ResourceKind::HeapMemory, "malloc"}, 4},
        {{ResourceKind::HeapMemory, "calloc"}, 1},
        {{ResourceKind::KernelObject, "CreateEventA"}, 1},
    };
    const auto kept = kKept.find(maker);
    return kept == kKept.end() ? 0 : kept->second;
}

// Each load is a fresh copy of the library, so what its entry makes anew at
// every load and never deletes grows with the cycles, and a host that loads
// it again and again loses that each time. What stays at one count was made
// once and is only held.
void JudgeLeftBehind(const MakerCounts &afterFirst, const MakerCounts &afterLast,
                     const std::vector<LiveResource> &lastLeft, CaseReporter &reporter)
{
    std::string grown;
    uint32_t held = 0;
    for (const auto &maker : afterLast) {
        const auto first = afterFirst.find(maker.first);
        const uint32_t atFirst = first == afterFirst.end() ? 0 : first->second;
        held += maker.second;
        if (maker.second > atFirst && maker.second - atFirst > RuntimeKeepsPerLoad(maker.first) * (kLoadCycles - 1))
            grown += std::string(grown.empty() ? "" : ", ") + KindNames(maker.first.first) + " from " +
                     maker.first.second + ": " + std::to_string(atFirst) + " after the first unload, " +
                     std::to_string(maker.second) + " after the last";
    }
    if (!grown.empty()) {
        reporter.Report(FindingCode::HandleLeak,
                        "the library entry made at every load what it did not delete at the unload: the last of " +
                            std::to_string(kLoadCycles) + " loads left " + DescribeLeftBehind(lastLeft) +
                            " alive; " + grown +
                            "; expected everything the entry makes at a load deleted by the end of the unload");
        return;
    }
    if (held != 0 && afterLast != afterFirst)
        reporter.Report(FindingCode::ResourcesHeld,
                        "each load left " + DescribeLeftBehind(lastLeft) +
                            " alive after the unload, no more than a static C++ runtime of a mingw build keeps "
                            "for itself at every load");
    else if (held != 0)
        reporter.Report(FindingCode::ResourcesHeld,
                        Plural(held, "thing") + " that the library entry made stayed alive after the unload, at one "
                        "count from the first of " + std::to_string(kLoadCycles) + " loads to the last");
}

// A timer, a hook or a window class the entry left calls into the unloaded
// library the next time it fires, is called or makes a window: at once a
// fault, whatever the count. The checker removes them, so that the next load
// starts clean and nothing runs into code that is gone.
void ReportCallingAfterUnload(CaseReporter &reporter)
{
    const std::vector<LiveResource> left = RemoveCallingIntoPlugin();
    if (!left.empty())
        reporter.ReportOnce(FindingCode::HandleLeak,
                            "after the library unloaded, the library entry had left " + DescribeLeftBehind(left) +
                                ", which would call into code that is no longer loaded; the checker removed it; "
                                "expected every timer, hook and window class the entry makes removed at the unload");
}

bool CycleLoading(const std::string &path, CaseReporter &reporter)
{
    const std::set<DWORD> threads = ProcessThreads();
    const EntryWatch watch(FileNameOf(WideText(path)));
    if (!watch.active())
        reporter.Report(FindingCode::CheckerLimit, "this system gives no notice of a library's load before its entry "
                                                   "runs, so what the library entry makes is not counted");
    ResourceLedger &ledger = ResourceLedger::Instance();
    MakerCounts afterFirst;
    std::vector<LiveResource> lastLeft;
    for (int cycle = 1; cycle <= kLoadCycles; ++cycle) {
        ledger.BeginRun(static_cast<uint32_t>(cycle), nullptr, nullptr);
        ArmWatchdog();
        const PluginModule loaded = LoadPluginModule(WideText(path));
        const std::vector<DWORD> started = NewThreadsStillRunning(threads, ProcessThreads(), 0);
        SuspendThreads(started);
        const BOOL freed = loaded.module != nullptr && FreeLibrary(loaded.module);
        DisarmWatchdog();
        if (loaded.module == nullptr) {
            reporter.Report(FindingCode::LoadFailed, "loading the library failed at attempt " + std::to_string(cycle) +
                                                         " of " + std::to_string(kLoadCycles) + " (" +
                                                         DescribeLoadFailure(loaded, path) +
                                                         "); expected it to load every time");
            return false;
        }
        if (!freed) {
            reporter.Report(FindingCode::LoadFailed, "unloading the library failed at attempt " +
                                                         std::to_string(cycle) + "; expected it to unload every time");
            return false;
        }
        ReportThreadsAtUnload(started, reporter);
        ReportCallingAfterUnload(reporter);
        if (cycle == 1)
            afterFirst = ledger.LiveCountsByMaker();
        lastLeft = ledger.LiveFromThisRun();
    }
    JudgeLeftBehind(afterFirst, ledger.LiveCountsByMaker(), lastLeft, reporter);
    return true;
}

void CheckOrdinals(HMODULE module, CaseReporter &reporter)
{
    for (int i = 0; i < 3; ++i) {
        const FARPROC byName = GetProcAddress(module, kEntryPointNames[i]);
        const FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(i + 1));
        if (byOrdinal != byName)
            reporter.Report(FindingCode::BadExports, std::string("ordinal ") + std::to_string(i + 1) + " is " +
                                                         (byOrdinal == nullptr ? "not exported" : "another function") +
                                                         "; expected " + kEntryPointNames[i]);
    }
}

// The text at `address`, or a finding naming `what` and an empty optional.
std::optional<std::string> CheckText(const char *address, const std::string &what, CaseReporter &reporter)
{
    if (address == nullptr) {
        reporter.Report(FindingCode::BadDescriptor, what + " is null; expected a text");
        return std::nullopt;
    }
    std::optional<std::string> text = ReadTerminatedText(address, kMaxTextLength);
    if (!text)
        reporter.Report(FindingCode::BadDescriptor, what + " is not a readable text ending within " +
                                                        std::to_string(kMaxTextLength) + " characters");
    else if (text->size() > kLongTextLength)
        reporter.Report(FindingCode::LongText, what + " is " + std::to_string(text->size()) +
                                                   " characters long; a host may show only its first " +
                                                   std::to_string(kLongTextLength));
    return text;
}

const kelPluginHeader *CheckPluginHeader(CheckedPlugin &plugin, CaseReporter &reporter)
{
    const kelPluginHeader *header = plugin.PluginHeader();
    if (!IsReadable(header, sizeof(kelPluginHeader))) {
        reporter.Report(FindingCode::BadDescriptor,
                        "kelGetPluginHeader gave an address where no 24-byte plug-in header can be read");
        return nullptr;
    }
    if (plugin.PluginHeader() != header)
        reporter.Report(FindingCode::BadDescriptor,
                        "kelGetPluginHeader gave a different address on its second call; expected the same record");
    if (header->size != sizeof(kelPluginHeader))
        reporter.Report(FindingCode::BadDescriptor,
                        "the plug-in header declares " + std::to_string(header->size) + " bytes; expected 24");
    CheckText(header->name, "the plug-in's name", reporter);
    if (header->filterCount == 0 || header->filterCount > kMaxFilters) {
        reporter.Report(FindingCode::BadDescriptor, "the plug-in header declares " +
                                                        std::to_string(header->filterCount) +
                                                        " filters; expected 1 to " + std::to_string(kMaxFilters));
        return nullptr;
    }
    return header;
}

void CheckParam(const kelParam &param, const std::string &what, CaseReporter &reporter)
{
    if (param.type < 0 || param.type >= kParamTypeCount)
        reporter.Report(FindingCode::BadDescriptor,
                        what + " has type code " + std::to_string(param.type) + "; expected 0 to 12");
    // A minimum above the maximum is the header's "no bounds".
    if (param.minimum <= param.maximum && !(param.minimum <= param.value && param.value <= param.maximum))
        reporter.Report(FindingCode::BadDescriptor, what + " has minimum " + std::to_string(param.minimum) +
                                                        ", default " + std::to_string(param.value) + ", maximum " +
                                                        std::to_string(param.maximum) +
                                                        "; expected minimum <= default <= maximum");
    // A label may be null: the host then shows none.
    if (param.label != nullptr)
        CheckText(param.label, what + "'s label", reporter);
}

void CheckParamBlock(const kelParamBlock *block, const std::string &filter, CaseReporter &reporter)
{
    if (block == nullptr)
        return;
    if (!IsReadable(block, sizeof(kelParamBlock))) {
        reporter.Report(FindingCode::BadDescriptor, filter + "'s parameter block cannot be read");
        return;
    }
    if ((block->dialogOpenProc == nullptr) != (block->dialogCloseProc == nullptr))
        reporter.Report(FindingCode::BadDescriptor,
                        filter + "'s parameter block has only one of its two dialog hooks; expected both or none");
    // A block may carry a count without a descriptor array; only an array is read.
    if (block->params == nullptr)
        return;
    if (block->count > kMaxCheckedParams || !IsReadable(block->params, block->count * sizeof(kelParam))) {
        reporter.Report(FindingCode::BadDescriptor, filter + "'s parameter block declares " +
                                                        std::to_string(block->count) +
                                                        " parameters that cannot be read");
        return;
    }
    for (uint32_t i = 0; i < block->count; ++i)
        CheckParam(block->params[i], filter + "'s parameter " + std::to_string(i), reporter);
}

// What the descriptors read so far hold, for the rules across filters.
struct DescriptorsSeen {
    std::set<std::string> ids;
    std::map<std::string, std::string> lowerCaseIds;
    std::map<const void *, uint32_t> records;
};

nlohmann::json CheckFilterHeader(CheckedPlugin &plugin, uint32_t index, DescriptorsSeen &seen, CaseReporter &reporter)
{
    const std::string which = "filter " + std::to_string(index);
    const kelFilterHeader *header = plugin.FilterHeader(index);
    if (!IsReadable(header, sizeof(kelFilterHeader))) {
        reporter.Report(FindingCode::BadDescriptor,
                        "kelGetFilterHeader(" + std::to_string(index) + ") gave no readable 28-byte descriptor");
        return nullptr;
    }
    const std::optional<std::string> id = CheckText(header->id, which + "'s id", reporter);
    reporter.SetFilter(id);
    CheckRecordApart(header, index, seen.records, reporter);
    CheckAboutHook(*header, which, reporter);
    if (header->size != sizeof(kelFilterHeader))
        reporter.Report(FindingCode::BadDescriptor,
                        which + "'s descriptor declares " + std::to_string(header->size) + " bytes; expected 28");
    CheckText(header->name, which + "'s name", reporter);
    if (id && !seen.ids.insert(*id).second)
        reporter.Report(FindingCode::BadDescriptor, which + "'s id \"" + *id + "\" is not unique");
    if (id)
        CheckIdForm(*id, which, seen.lowerCaseIds, reporter);
    const void *procedure = plugin.Filter(index);
    const bool runnable = procedure != nullptr && procedure == reinterpret_cast<const void *>(header->filterProc);
    if (!runnable)
        reporter.Report(FindingCode::BadDescriptor, std::string("kelGetFilter(") + std::to_string(index) + ") gave " +
                                                        (procedure == nullptr ? "null" : "another procedure") +
                                                        "; expected the descriptor's filter procedure");
    CheckParamBlock(header->paramBlock, which, reporter);
    reporter.SetFilter(std::nullopt);
    return {{"index", index}, {"id", id ? nlohmann::json(*id) : nlohmann::json(nullptr)}, {"runnable", runnable}};
}

void CheckPastTheEnd(CheckedPlugin &plugin, uint32_t count, CaseReporter &reporter)
{
    for (uint32_t index : {count, count + 1, 0xFFFFFFFFu}) {
        if (plugin.FilterHeader(index) != nullptr || plugin.Filter(index) != nullptr)
            reporter.Report(FindingCode::BadDescriptor,
                            "index " + std::to_string(index) + " lies past the " + std::to_string(count) +
                                " filters, yet kelGetFilterHeader or kelGetFilter gave an address; expected null "
                                "from both");
    }
}

} // namespace

int RunLibraryCase(const CaseRequest &request, CaseReporter &reporter)
{
    reporter.BeginRun("load and unload");
    if (!CycleLoading(request.plugin, reporter))
        return 0;
    reporter.BeginRun("exports");
    std::string error;
    std::unique_ptr<CheckedPlugin> plugin = CheckedPlugin::Load(request.plugin, reporter, error);
    if (!plugin) {
        reporter.Report(FindingCode::BadExports, error + "; expected " + kEntryPointNames[0] + ", " +
                                                     kEntryPointNames[1] + " and " + kEntryPointNames[2]);
        return 0;
    }
    CheckOrdinals(plugin->module(), reporter);
    CheckExportCount(plugin->module(), reporter);
    reporter.BeginRun("descriptors");
    const kelPluginHeader *header = CheckPluginHeader(*plugin, reporter);
    if (header == nullptr)
        return 0;
    DescriptorsSeen seen;
    nlohmann::json filters = nlohmann::json::array();
    for (uint32_t i = 0; i < header->filterCount; ++i) {
        nlohmann::json filter = CheckFilterHeader(*plugin, i, seen, reporter);
        if (!filter.is_null())
            filters.push_back(filter);
    }
    CheckPastTheEnd(*plugin, header->filterCount, reporter);
    reporter.Send({{"type", "filters"}, {"filters", filters}});
    return 0;
}

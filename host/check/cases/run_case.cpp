/*
 * Runs one named check case against a plug-in and reports what it finds. RunCase prepares the
 * process, then picks the library case, the hooks case or a row of kFilterCases. A filter case
 * goes through RunOneFilterCase, which loads the plug-in, hands the case a probe, compares the
 * filter's descriptor with a copy taken before the runs, and unloads. Findings travel through the
 * shared CaseReporter, so the exit status tells only whether the case could be run.
 */
#include "check/cases/cases.h"

#include "check/harness/fault_handlers.h"
#include "win32/message_box_watcher.h"
#include "win32/readable_memory.h"
#include "win32/window_closer.h"

#include <memory>

namespace {

using FilterCaseRunner = void (*)(FilterCase &);

struct NamedFilterCase {
    const char *name;
    FilterCaseRunner run;
};

// kFilterCases stores plain function pointers, which cannot carry an argument, so each depth needs
// a function of its own.
void RunDepth1(FilterCase &check) { RunDepthCase(check, 1); }
void RunDepth4(FilterCase &check) { RunDepthCase(check, 4); }
void RunDepth8(FilterCase &check) { RunDepthCase(check, 8); }
void RunDepth16(FilterCase &check) { RunDepthCase(check, 16); }
void RunDepth24(FilterCase &check) { RunDepthCase(check, 24); }
void RunDepth32(FilterCase &check) { RunDepthCase(check, 32); }

// The one list behind both FindFilterCase and FilterCaseNames: a case added here can be run and is
// listed, in this order. With two equal names the first row would win.
const NamedFilterCase kFilterCases[] = {
    {"short-context", RunShortContextCase},
    {"context-sizes", RunContextSizesCase},
    {"null-image", RunNullImageCase},
    {"depth-1", RunDepth1},
    {"depth-4", RunDepth4},
    {"depth-8", RunDepth8},
    {"depth-16", RunDepth16},
    {"depth-24", RunDepth24},
    {"depth-32", RunDepth32},
    {"selections", RunSelectionsCase},
    {"selection-use", RunSelectionUseCase},
    {"allowed-nulls", RunAllowedNullsCase},
    {"large-pictures", RunLargePictureCase},
    {"cancel", RunCancelCase},
    {"failures", RunFailuresCase},
    {kEnduranceCase, RunEnduranceCase},
};

// Compares the whole name, upper and lower case told apart; null means that no row has it, which
// RunCase relies on.
FilterCaseRunner FindFilterCase(const std::string &name)
{
    for (const NamedFilterCase &known : kFilterCases) {
        if (name == known.name)
            return known.run;
    }
    return nullptr;
}

// What a host reads of a descriptor, to see that the runs left it as it was.
std::string DescriptorBytes(const kelFilterHeader &filter)
{
    // The record's raw bytes include its pointers, so a text moved to another address counts as a
    // change even when it reads the same.
    std::string bytes(reinterpret_cast<const char *>(&filter), sizeof(filter));
    // The closing zero byte keeps the texts apart: without it "ab" and "c" would give the same
    // bytes as "a" and "bc". A null text, or one that yields no value, adds the zero alone.
    for (const char *text : {filter.id, filter.name})
        bytes += (text != nullptr ? ReadTerminatedText(text, 4096).value_or(std::string()) : std::string()) + '\0';
    if (IsReadable(filter.paramBlock, sizeof(kelParamBlock)))
        bytes.append(reinterpret_cast<const char *>(filter.paramBlock), sizeof(kelParamBlock));
    return bytes;
}

int RunOneFilterCase(const CaseRequest &request, FilterCaseRunner runCase, CaseReporter &reporter)
{
    std::string error;
    std::unique_ptr<CheckedPlugin> plugin = CheckedPlugin::Load(request.plugin, reporter, error);
    if (!plugin) {
        reporter.Report(FindingCode::LoadFailed, error);
        return 0;
    }
    const kelFilterHeader *filter = plugin->FilterHeader(request.filterIndex);
    const void *procedure = plugin->Filter(request.filterIndex);
    if (filter == nullptr || procedure == nullptr)
        return 0;
    // From here on findings carry the filter's id; a load failure above is still reported for the
    // library as a whole.
    reporter.SetFilter(filter->id != nullptr ? std::optional<std::string>(filter->id) : std::nullopt);
    reporter.BeginRun("");
    const std::string described = DescriptorBytes(*filter);
    {
        // The inner scope ends the probe before the descriptor is compared and before the plug-in
        // it was built on goes away.
        FilterRunProbe probe(*plugin, *filter, procedure, reporter);
        FilterCase check{request, reporter, probe};
        runCase(check);
    }
    reporter.BeginRun("the descriptor after the runs");
    // A host may keep the record and the pointers in it from the first call
    // on: the record asked for again is the same, at the same address.
    const bool changed = DescriptorBytes(*filter) != described;
    // The comparison above is finished before this call, so a change made by the runs is told
    // apart from one made by asking again.
    const kelFilterHeader *again = plugin->FilterHeader(request.filterIndex);
    // At most one of the two findings is reported. In the second test the address comes first,
    // then readability, and only then are the bytes read.
    if (changed)
        reporter.Report(FindingCode::BadDescriptor, "the filter's descriptor, its texts or its parameter block "
                                                    "changed while it ran; expected them constant from load to "
                                                    "unload");
    else if (again != filter || !IsReadable(again, sizeof(*again)) || DescriptorBytes(*again) != described)
        reporter.Report(FindingCode::BadDescriptor,
                        "kelGetFilterHeader(" + std::to_string(request.filterIndex) +
                            ") asked again after the runs gave " +
                            (again != filter ? std::string("another record") : "the record with other pointers in it") +
                            "; expected one record, with the same pointers, from load to unload, which a host may "
                            "keep");
    reporter.BeginRun("unload");
    // Released by hand rather than at the end of the function, because the next call has to look
    // at what remains once the plug-in is gone.
    plugin.reset();
    ReportLeftAfterUnload(reporter);
    return 0;
}

} // namespace

const std::vector<std::string> &FilterCaseNames()
{
    // Built at the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const NamedFilterCase &known : kFilterCases)
            all.push_back(known.name);
        return all;
    }();
    return names;
}

int RunCase(const CaseRequest &request)
{
    ReserveOutputForReports();
    InstallFaultHandlers(request.timeoutMs);
    // Boxes that the plug-in shows by other means than MessageBox are
    // answered too, so that nothing waits for a user.
    MessageBoxWatcher watcher(IDOK);
    // Both helpers are locals of this function and so outlast the whole case, the unload included.
    WindowCloser closer;
    CaseReporter reporter(std::nullopt, request.caseName);
    int status = 0;
    if (request.caseName == kLibraryCase) {
        status = RunLibraryCase(request, reporter);
    } else if (request.caseName == kHooksCase) {
        status = RunHooksCase(request, reporter);
    } else if (FilterCaseRunner runCase = FindFilterCase(request.caseName)) {
        status = RunOneFilterCase(request, runCase, reporter);
    } else {
        // The finding is only of severity info, so the status 2 is what marks an unknown name as a
        // failure; Done is not called on this path.
        reporter.Report(FindingCode::CheckerLimit, "no case is called '" + request.caseName + "'");
        return 2;
    }
    reporter.Done();
    return status;
}

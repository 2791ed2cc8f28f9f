#include "check/harness/filter_run_probe.h"

#include "check/harness/box_recorder.h"
#include "check/harness/resource_ledger.h"
#include "check/harness/run_setup.h"
#include "check/harness/run_verdicts.h"
#include "win32/window_closer.h"

#include <cstddef>
#include <cstring>
#include <random>

namespace {

// A handle in the context after the run that is not the host's live
// original was made by the filter and is the host's now: the checker
// deletes it as a host would once done, or keeps it for a while.
void TakeBackNewHandle(HGDIOBJ returned, HGDIOBJ host, bool hostDeleted, std::vector<HGDIOBJ> *kept)
{
    if (returned == nullptr || (returned == host && !hostDeleted))
        return;
    ResourceLedger::Instance().Forget(returned);
    if (kept == nullptr) {
        DeleteObject(returned);
        return;
    }
    ResourceLedger::Instance().HoldForHost(returned);
    kept->push_back(returned);
}

// The handles that the context holds once the filter returns are the host's:
// the checker takes them and forgets the host's originals that the filter
// deleted.
void TakeBackHandles(RunSetup &setup, const kelFilterContext &returned, std::vector<HGDIOBJ> *kept = nullptr)
{
    const ResourceLedger &ledger = ResourceLedger::Instance();
    const HBITMAP hostImage = setup.hostImage();
    const HPALETTE hostPalette = setup.palette.get();
    if (ledger.hostImageDeleted() && setup.section)
        setup.section->Release();
    if (ledger.hostPaletteDeleted())
        setup.palette.release();
    TakeBackNewHandle(returned.image, hostImage, ledger.hostImageDeleted(), kept);
    TakeBackNewHandle(returned.palette, hostPalette, ledger.hostPaletteDeleted(), kept);
}
// Calls the filter procedure on the prepared context, with the ledger, the
// callback log and the box recorder started afresh for this run.
uint32_t CallFilter(CheckedPlugin &plugin, const void *procedure, const RunSetup &setup, const RunPlan &plan,
                    uint32_t run)
{
    ResourceLedger &ledger = ResourceLedger::Instance();
    ledger.BeginRun(run, setup.hostImage(), setup.palette.get());
    ledger.FailCall(plan.failFunction, plan.failCall);
    StartCallbackLog(plan.stopFromQuery);
    TakeRecordedBoxes();
    const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(setup.context->data()));
    const uint32_t result = plugin.Call(procedure, &address, 1, "the filter procedure", setup.hostImage());
    ledger.FailCall(std::string(), 0);
    return result;
}

} // namespace

FilterRunProbe::FilterRunProbe(CheckedPlugin &plugin, const kelFilterHeader &filter, const void *procedure,
                               CaseReporter &reporter)
    : plugin_(plugin), filter_(filter), procedure_(procedure), reporter_(reporter)
{
}

FilterRunProbe::~FilterRunProbe()
{
    for (HGDIOBJ kept : keptResults_) {
        if (ResourceLedger::Instance().ReleaseFromHost(kept))
            DeleteObject(kept);
    }
}

// The results of the run before, which the host kept while this one ran.
void FilterRunProbe::ReleaseKeptResults()
{
    bool deleted = false;
    for (HGDIOBJ kept : keptResults_) {
        if (ResourceLedger::Instance().ReleaseFromHost(kept))
            DeleteObject(kept);
        else
            deleted = true;
    }
    keptResults_.clear();
    if (deleted)
        reporter_.ReportOnce(FindingCode::HostImageLost,
                             "the filter deleted the image or palette that the run before handed back, which the "
                             "host owns from then on and still showed; expected a result, once handed back, left "
                             "to the host");
}

// A plug-in may keep what it made for the next run, a cache, and free it at
// unload: held at a constant count that is no leak. Growth is, when the
// count of a kind rises in two runs in a row (one rise alone may be a cache
// made for a case met later).
void FilterRunProbe::JudgeHeld(const kelFilterContext &returned)
{
    const std::map<ResourceKind, std::string> left = LeftOvers(returned);
    const std::map<ResourceKind, uint32_t> counts = ResourceLedger::Instance().LiveCounts();
    for (const auto &kind : left) {
        const uint32_t count = counts.at(kind.first);
        HeldCount &held = held_[kind.first];
        const bool rose = runsJudged_ != 0 && count > held.most;
        if (runsJudged_ == 0)
            reporter_.ReportOnce(FindingCode::ResourcesHeld,
                                 "after its first run the plug-in still held " + kind.second +
                                     ", which the context does not hand back; held at a constant count this is a "
                                     "cache, freed at unload");
        if (rose && held.roseLastRun)
            reporter_.ReportOnce(FindingCode::HandleLeak,
                                 "after this run the plug-in held " + std::to_string(count) + " " +
                                     KindNames(kind.first) +
                                     ", more than after the run before, which was already "
                                     "more than before it (this run left " +
                                     kind.second +
                                     "); expected everything it made deleted or in the context, or held at a "
                                     "constant count");
        held.roseLastRun = rose;
        held.most = std::max(held.most, count);
    }
    for (auto &kind : held_) {
        if (left.count(kind.first) == 0)
            kind.second.roseLastRun = false;
    }
    ++runsJudged_;
}

// A filter slow on the small pictures would take minutes over all the runs
// of a case: once it is plainly slow, the rest of the case is skipped.
void FilterRunProbe::JudgeSpeed(const RunPlan &plan, double seconds)
{
    const bool small = !plan.image || plan.image->width * plan.image->height <= kSmallPicturePixels;
    if (!small)
        return;
    slowCallsInRow_ = seconds > kSlowCallSeconds ? slowCallsInRow_ + 1 : 0;
    if (slowCallsInRow_ == kSlowCallsToSkip)
        reporter_.ReportOnce(FindingCode::Slow,
                             "each of " + std::to_string(kSlowCallsToSkip) +
                                 " calls in a row on pictures of at most 70 x 50 took more than 100 ms, the last " +
                                 std::to_string(int(seconds * 1000)) +
                                 " ms; the case's other runs were skipped; expected a small picture done at once");
}

RunOutcome FilterRunProbe::Run(const RunPlan &plan, uint32_t run)
{
    RunOutcome outcome;
    if (slowCallsInRow_ >= kSlowCallsToSkip || plugin_.leftThreads())
        return outcome;
    RunSetup setup(plan, filter_);
    std::string error;
    if (!setup.Prepare(plan, error)) {
        reporter_.ReportOnce(FindingCode::CheckerLimit, "this run could not be set up: " + error);
        return outcome;
    }
    const HBITMAP hostImage = setup.hostImage();
    const HPALETTE hostPalette = setup.palette.get();
    const std::vector<BYTE> contextBefore(setup.context->data(), setup.context->data() + setup.context->size());
    outcome.result = CallFilter(plugin_, procedure_, setup, plan, run);
    ReleaseKeptResults();
    outcome.seconds = plugin_.lastCallSeconds();
    JudgeSpeed(plan, outcome.seconds);
    outcome.ran = true;
    outcome.callbacks = CurrentCallbackLog();
    const std::vector<RecordedBox> boxes = TakeRecordedBoxes();
    if (!boxes.empty())
        reporter_.ReportOnce(FindingCode::MessageBoxShown, "showed the message box [" + boxes.front().title + "] " +
                                                               boxes.front().text + ", answered with OK");
    const std::vector<std::string> windows = TakeClosedWindows();
    if (!windows.empty())
        reporter_.ReportOnce(FindingCode::WindowClosed,
                             "opened " + WindowName(windows.front()) + ", which the checker closed");

    const kelFilterContext returned = setup.Returned();
    if (outcome.result > 1)
        reporter_.ReportOnce(FindingCode::BadResult, "the filter returned " +
                                                         std::to_string(static_cast<int32_t>(outcome.result)) +
                                                         "; expected 0 or 1");
    JudgeContextBytes(reporter_, contextBefore, setup.context->data());
    JudgeImage(reporter_, hostImage, returned);
    JudgePalette(reporter_, hostPalette, returned);
    JudgeHeld(returned);
    if (setup.section && !ResourceLedger::Instance().hostImageDeleted()) {
        JudgePadding(reporter_, *setup.section);
        if (returned.image == hostImage)
            outcome.pixels = PixelsOf(hostImage);
    }
    JudgeCancel(reporter_, outcome.callbacks);
    JudgeProgress(reporter_, outcome.callbacks);
    TakeBackHandles(setup, returned, keepResults_ ? &keptResults_ : nullptr);
    // Kept no-access until the next run has returned, so that a filter that
    // reads the context it was given last time is caught doing so.
    previousContext_ = std::move(setup.context);
    previousContext_->MakeStale("the previous run's context");
    return outcome;
}

void FilterRunProbe::RunShortContext(const RunPlan &plan, uint32_t run)
{
    if (plugin_.leftThreads())
        return;
    RunSetup setup(plan, filter_);
    std::string error;
    if (!setup.Prepare(plan, error)) {
        reporter_.ReportOnce(FindingCode::CheckerLimit, "this run could not be set up: " + error);
        return;
    }
    const std::vector<BYTE> contextBefore(setup.context->data(), setup.context->data() + setup.context->size());
    const std::vector<BYTE> pixelsBefore = PixelsOf(setup.hostImage());
    const uint32_t result = CallFilter(plugin_, procedure_, setup, plan, run);

    const ResourceLedger &ledger = ResourceLedger::Instance();
    std::vector<std::string> done;
    if (result != KEL_RESULT_FAILED)
        done.push_back("returned " + std::to_string(static_cast<int32_t>(result)));
    if (!CurrentCallbackLog().events.empty())
        done.push_back("called the host's callbacks " + Plural(CurrentCallbackLog().events.size(), "time"));
    if (const size_t boxes = TakeRecordedBoxes().size())
        done.push_back("showed " + Plural(boxes, "message box"));
    if (ledger.eventsThisRun() != 0)
        done.push_back("created or deleted " + Plural(ledger.eventsThisRun(), "resource"));
    if (std::memcmp(contextBefore.data(), setup.context->data(), contextBefore.size()) != 0)
        done.push_back("wrote to the context");
    if (!ledger.hostImageDeleted() && PixelsOf(setup.hostImage()) != pixelsBefore)
        done.push_back("changed pixels");
    if (!done.empty()) {
        std::string what;
        for (const std::string &part : done)
            what += (what.empty() ? "" : ", ") + part;
        reporter_.ReportOnce(FindingCode::ShortContextAccepted,
                             "with a context of " + std::to_string(plan.contextSize) + " bytes the filter " + what +
                                 "; expected 1 at once, with nothing called, written or created");
    }
    TakeBackHandles(setup, setup.Returned());
}

#include "filter_run_probe.h"

#include "box_recorder.h"
#include "gdi_object.h"
#include "resource_ledger.h"
#include "window_closer.h"

#include <cstddef>
#include <cstring>
#include <random>

namespace {

const char kFileName[] = "C:\\kelpo-check\\picture.bmp";

PaletteObject MakeHostPalette(uint16_t bitsPerPixel)
{
    const uint32_t entries = bitsPerPixel <= 8 ? 1u << bitsPerPixel : 256;
    std::vector<BYTE> record(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
    auto *palette = reinterpret_cast<LOGPALETTE *>(record.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        const BYTE grey = static_cast<BYTE>(entries > 1 ? i * 255 / (entries - 1) : 0);
        palette->palPalEntry[i] = {grey, grey, grey, 0};
    }
    return PaletteObject(CreatePalette(palette));
}

// The host's copy of the filter's parameter block, values at their defaults
// or drawn from their ranges, in guarded memory like everything else.
class GuardedParams {
public:
    GuardedParams(const kelParamBlock *source, uint32_t seed)
        : block_(sizeof(kelParamBlock), "the parameter block"),
          params_(CopiedCount(source) * sizeof(kelParam), "the parameter array")
    {
        if (source == nullptr)
            return;
        kelParamBlock block = *source;
        auto *params = reinterpret_cast<kelParam *>(params_.data());
        std::mt19937 random(seed);
        for (uint32_t i = 0; i < CopiedCount(source); ++i) {
            params[i] = source->params[i];
            if (seed != 0 && params[i].minimum <= params[i].maximum)
                params[i].value = std::uniform_int_distribution<int32_t>(params[i].minimum, params[i].maximum)(random);
        }
        if (source->params != nullptr)
            block.params = params;
        std::memcpy(block_.data(), &block, sizeof(block));
        block_.MakeReadOnly();
        params_.MakeReadOnly();
        present_ = true;
    }

    const kelParamBlock *get() const
    {
        return present_ ? reinterpret_cast<const kelParamBlock *>(block_.data()) : nullptr;
    }

private:
    static uint32_t CopiedCount(const kelParamBlock *source)
    {
        const bool readable = source != nullptr && source->params != nullptr && source->count <= kMaxCheckedParams;
        return readable ? source->count : 0;
    }

    GuardedBlock block_;
    GuardedBlock params_;
    bool present_ = false;
};

class GuardedText {
public:
    explicit GuardedText(const char *text) : block_(std::strlen(text) + 1, "the file name")
    {
        std::memcpy(block_.data(), text, block_.size());
        block_.MakeReadOnly();
    }
    const char *get() const { return reinterpret_cast<const char *>(block_.data()); }

private:
    GuardedBlock block_;
};

// False when `image` is no device-independent section, with no pixel memory to read.
bool DescribeDib(HBITMAP image, DIBSECTION &section)
{
    return image != nullptr && GetObjectA(image, sizeof(section), &section) == sizeof(section) &&
           section.dsBm.bmBits != nullptr;
}

std::vector<BYTE> PixelsOf(HBITMAP image)
{
    DIBSECTION section = {};
    if (!DescribeDib(image, section))
        return {};
    const BYTE *bits = static_cast<const BYTE *>(section.dsBm.bmBits);
    return std::vector<BYTE>(bits, bits + size_t(section.dsBm.bmWidthBytes) * section.dsBm.bmHeight);
}

// What a handle left in the context is, for a message; null when it is a
// live device-independent section.
const char *ImageProblem(HBITMAP image)
{
    const DWORD type = GetObjectType(image);
    if (type == 0)
        return "a deleted handle";
    if (type != OBJ_BITMAP)
        return "a handle that is not a bitmap";
    DIBSECTION section = {};
    if (!DescribeDib(image, section))
        return "a bitmap that is not a device-independent section";
    return nullptr;
}

std::string Plural(size_t count, const std::string &one)
{
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}

// Everything a run is handed, made before the call and kept until the verdict.
struct RunSetup {
    std::unique_ptr<GuardedSection> section;
    PaletteObject palette;
    GuardedSelection selection;
    GuardedParams params;
    GuardedText fileName;
    GuardedBlock context;

    RunSetup(const RunPlan &plan, const kelFilterHeader &filter)
        : selection(plan.selection), params(plan.params ? filter.paramBlock : nullptr, plan.paramSeed),
          fileName(kFileName), context(plan.contextSize, "the context")
    {
    }

    bool Prepare(const RunPlan &plan, std::string &error)
    {
        if (!context.ok()) {
            error = "no guarded memory for the context";
            return false;
        }
        if (plan.image) {
            section = GuardedSection::Create(*plan.image, plan.guard, 0x5A, error);
            if (!section)
                return false;
        }
        if (plan.palette)
            palette = MakeHostPalette(plan.image ? plan.image->bitsPerPixel : 8);
        kelFilterContext filled = {};
        filled.size = plan.contextSize;
        filled.image = section ? section->handle() : nullptr;
        filled.palette = palette.get();
        filled.fileName = fileName.get();
        filled.progressProc = LogProgress;
        filled.cancelProc = LogCancelQuery;
        filled.paramBlock = params.get();
        selection.FillContext(filled);
        std::memset(context.data(), 0, context.size());
        std::memcpy(context.data(), &filled, std::min<size_t>(context.size(), sizeof(filled)));
        return true;
    }

    kelFilterContext Returned() const
    {
        kelFilterContext returned = {};
        std::memcpy(&returned, context.data(), std::min<size_t>(context.size(), sizeof(returned)));
        return returned;
    }

    HBITMAP hostImage() const { return section ? section->handle() : nullptr; }
};

// A handle in the context after the run that is not the host's live
// original was made by the filter and is the host's now: the checker
// deletes it as a host would once done.
void TakeBackNewHandle(HGDIOBJ returned, HGDIOBJ host, bool hostDeleted)
{
    if (returned == nullptr || (returned == host && !hostDeleted))
        return;
    ResourceLedger::Instance().Forget(returned);
    DeleteObject(returned);
}

// The handles that the context holds once the filter returns are the host's:
// the checker takes them and forgets the host's originals that the filter
// deleted.
void TakeBackHandles(RunSetup &setup, const kelFilterContext &returned)
{
    const ResourceLedger &ledger = ResourceLedger::Instance();
    const HBITMAP hostImage = setup.hostImage();
    const HPALETTE hostPalette = setup.palette.get();
    if (ledger.hostImageDeleted() && setup.section)
        setup.section->Release();
    if (ledger.hostPaletteDeleted())
        setup.palette.release();
    TakeBackNewHandle(returned.image, hostImage, ledger.hostImageDeleted());
    TakeBackNewHandle(returned.palette, hostPalette, ledger.hostPaletteDeleted());
}

// The filter put another handle (or null) in the context but left the
// host's original alive.
void JudgeReplacedHandle(CaseReporter &reporter, HGDIOBJ returned, HGDIOBJ host, bool hostDeleted,
                         const std::string &what)
{
    if (host != nullptr && returned != host && !hostDeleted)
        reporter.ReportOnce(FindingCode::HandleLeak, "the filter replaced the host's " + what + " in the context but did not delete it; "
                            "expected a replaced " + what + " to be deleted");
}

void JudgeImage(CaseReporter &reporter, HBITMAP hostImage, const kelFilterContext &returned)
{
    const ResourceLedger &ledger = ResourceLedger::Instance();
    if (returned.image == nullptr) {
        if (hostImage != nullptr)
            reporter.ReportOnce(FindingCode::HostImageLost, std::string("the context holds a null image after the run") +
                                    (ledger.hostImageDeleted() ? " and the host's image was deleted" : "") +
                                    "; expected the host's image or a new device-independent section");
        return;
    }
    if (const char *problem = ImageProblem(returned.image)) {
        reporter.ReportOnce(FindingCode::HostImageLost, std::string("the context holds ") + problem +
                                " as its image after the run; expected the host's image or a new "
                                "device-independent section");
        return;
    }
    JudgeReplacedHandle(reporter, returned.image, hostImage, ledger.hostImageDeleted(), "image");
}

void JudgePalette(CaseReporter &reporter, HPALETTE hostPalette, const kelFilterContext &returned)
{
    const ResourceLedger &ledger = ResourceLedger::Instance();
    if (returned.palette != nullptr && GetObjectType(returned.palette) != OBJ_PAL) {
        reporter.ReportOnce(FindingCode::HostImageLost, std::string("the context holds ") +
                                (GetObjectType(returned.palette) == 0 ? "a deleted handle" : "a handle that is not a palette") +
                                " as its palette after the run; expected a live palette or null");
        return;
    }
    JudgeReplacedHandle(reporter, returned.palette, hostPalette, ledger.hostPaletteDeleted(), "palette");
}

// What this run made, is still alive and is not in the context, by kind
// ("a palette from CreatePalette, ...").
std::map<ResourceKind, std::string> LeftOvers(const kelFilterContext &returned)
{
    std::map<ResourceKind, std::string> left;
    for (const LiveResource &resource : ResourceLedger::Instance().LiveFromThisRun()) {
        const bool handedBack = resource.handle == reinterpret_cast<uintptr_t>(returned.image) ||
                                resource.handle == reinterpret_cast<uintptr_t>(returned.palette);
        if (handedBack || !IsCountedPerRun(resource.kind))
            continue;
        std::string &text = left[resource.kind];
        const char *kind = KindName(resource.kind);
        text += (text.empty() ? "" : ", ") + std::string(*kind == 'i' ? "an " : "a ") + kind + " from " +
                resource.creator;
    }
    return left;
}

// The context's field at a byte offset, for a message.
const char *ContextFieldAt(size_t offset)
{
    struct Field {
        size_t offset;
        const char *name;
    };
    static const Field kFields[] = {
        {offsetof(kelFilterContext, size), "size"},
        {offsetof(kelFilterContext, fileName), "fileName"},
        {offsetof(kelFilterContext, progressProc), "progressProc"},
        {offsetof(kelFilterContext, host20), "a host-defined field"},
        {offsetof(kelFilterContext, cancelProc), "cancelProc"},
        {offsetof(kelFilterContext, host28), "a host-defined field"},
        {offsetof(kelFilterContext, pointCount), "pointCount"},
        {offsetof(kelFilterContext, points), "points"},
        {offsetof(kelFilterContext, paramBlock), "paramBlock"},
        {offsetof(kelFilterContext, host64), "a host-defined field"},
        {offsetof(kelFilterContext, pointList), "pointList"},
        {offsetof(kelFilterContext, host72), "a host-defined field"},
    };
    const char *name = "size";
    for (const Field &field : kFields) {
        if (offset >= field.offset)
            name = field.name;
    }
    return name;
}

// Only `image` and `palette` are the filter's to replace; every other byte
// of the context is the host's.
void JudgeContextBytes(CaseReporter &reporter, const std::vector<BYTE> &before, const BYTE *after)
{
    for (size_t offset = 0; offset < before.size(); ++offset) {
        const bool replaceable =
            offset >= offsetof(kelFilterContext, image) && offset < offsetof(kelFilterContext, fileName);
        if (replaceable || before[offset] == after[offset])
            continue;
        reporter.ReportOnce(FindingCode::ContextWritten, "the filter wrote to byte " + std::to_string(offset) + " of the context (" +
                                ContextFieldAt(offset) + "); expected only image and palette to change");
        return;
    }
}

void JudgeCancel(CaseReporter &reporter, const CallbackLog &log)
{
    if (log.stopFromQuery == 0 || log.queries < log.stopFromQuery)
        return;
    uint32_t queries = 0;
    size_t reportsAfter = 0;
    for (const CallbackEvent &event : log.events) {
        if (event.isQuery)
            ++queries;
        else if (queries >= log.stopFromQuery)
            ++reportsAfter;
    }
    if (reportsAfter != 0)
        reporter.ReportOnce(FindingCode::CancelIgnored, "cancel query " + std::to_string(log.stopFromQuery) + " answered 1 (stop), yet the filter " +
                                "went on to report progress " + Plural(reportsAfter, "more time") +
                                "; expected no progress report after the stop");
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
    const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(setup.context.data()));
    const uint32_t result = plugin.Call(procedure, &address, 1, "the filter procedure");
    ledger.FailCall(std::string(), 0);
    return result;
}

} // namespace

FilterRunProbe::FilterRunProbe(CheckedPlugin &plugin, const kelFilterHeader &filter, const void *procedure,
                               CaseReporter &reporter)
    : plugin_(plugin), filter_(filter), procedure_(procedure), reporter_(reporter)
{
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
                                     KindName(kind.first) + "s, more than after the run before, which was already "
                                     "more than before it (this run left " + kind.second +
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

RunOutcome FilterRunProbe::Run(const RunPlan &plan, uint32_t run)
{
    RunOutcome outcome;
    RunSetup setup(plan, filter_);
    std::string error;
    if (!setup.Prepare(plan, error)) {
        reporter_.ReportOnce(FindingCode::CheckerLimit, "this run could not be set up: " + error);
        return outcome;
    }
    const HBITMAP hostImage = setup.hostImage();
    const HPALETTE hostPalette = setup.palette.get();
    const std::vector<BYTE> contextBefore(setup.context.data(), setup.context.data() + setup.context.size());
    outcome.result = CallFilter(plugin_, procedure_, setup, plan, run);
    outcome.ran = true;
    outcome.callbacks = CurrentCallbackLog();
    const std::vector<RecordedBox> boxes = TakeRecordedBoxes();
    if (!boxes.empty())
        reporter_.ReportOnce(FindingCode::MessageBoxShown, "showed the message box [" + boxes.front().title + "] " + boxes.front().text +
                                 ", answered with OK");
    const std::vector<std::string> windows = TakeClosedWindows();
    if (!windows.empty())
        reporter_.ReportOnce(FindingCode::WindowClosed,
                             "opened " + WindowName(windows.front()) + ", which the checker closed");

    const kelFilterContext returned = setup.Returned();
    if (outcome.result > 1)
        reporter_.ReportOnce(FindingCode::BadResult, "the filter returned " + std::to_string(static_cast<int32_t>(outcome.result)) +
                                 "; expected 0 or 1");
    JudgeContextBytes(reporter_, contextBefore, setup.context.data());
    JudgeImage(reporter_, hostImage, returned);
    JudgePalette(reporter_, hostPalette, returned);
    JudgeHeld(returned);
    JudgeCancel(reporter_, outcome.callbacks);
    TakeBackHandles(setup, returned);
    return outcome;
}

void FilterRunProbe::RunShortContext(const RunPlan &plan, uint32_t run)
{
    RunSetup setup(plan, filter_);
    std::string error;
    if (!setup.Prepare(plan, error)) {
        reporter_.ReportOnce(FindingCode::CheckerLimit, "this run could not be set up: " + error);
        return;
    }
    const std::vector<BYTE> contextBefore(setup.context.data(), setup.context.data() + setup.context.size());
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
    if (std::memcmp(contextBefore.data(), setup.context.data(), contextBefore.size()) != 0)
        done.push_back("wrote to the context");
    if (!ledger.hostImageDeleted() && PixelsOf(setup.hostImage()) != pixelsBefore)
        done.push_back("changed pixels");
    if (!done.empty()) {
        std::string what;
        for (const std::string &part : done)
            what += (what.empty() ? "" : ", ") + part;
        reporter_.ReportOnce(FindingCode::ShortContextAccepted, "with a context of " + std::to_string(plan.contextSize) + " bytes the filter " + what +
                                 "; expected 1 at once, with nothing called, written or created");
    }
    TakeBackHandles(setup, setup.Returned());
}

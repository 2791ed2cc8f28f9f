#include "run_verdicts.h"

#include "run_setup.h"

#include <cstddef>

namespace {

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
// The filter put another handle (or null) in the context but left the
// host's original alive.
void JudgeReplacedHandle(CaseReporter &reporter, HGDIOBJ returned, HGDIOBJ host, bool hostDeleted,
                         const std::string &what)
{
    if (host != nullptr && returned != host && !hostDeleted)
        reporter.ReportOnce(FindingCode::HandleLeak, "the filter replaced the host's " + what + " in the context but did not delete it; "
                            "expected a replaced " + what + " to be deleted");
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


} // namespace

std::string Plural(size_t count, const std::string &one)
{
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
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


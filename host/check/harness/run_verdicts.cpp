/*
 * Judges what a finished run left behind and reports each broken rule through the CaseReporter.
 * The image and palette checks compare the returned context with the host's handles and ask the
 * ResourceLedger whether the host's own were deleted; the others compare bytes or walk the
 * callback log in order. A check stops at the first problem it finds, so that one mistake does not
 * bring a string of follow-on reports. LeftOvers reports nothing itself and returns its text by
 * kind for the caller to use.
 */
#include "check/harness/run_verdicts.h"

#include "check/harness/run_setup.h"
#include "image_io/image_files.h"

#include <cstddef>
#include <cstring>

namespace {

// What a handle left in the context is, for a message, when it is no live
// bitmap at all; null otherwise.
const char *LostImage(HBITMAP image)
{
    // GetObjectType answers 0 for a handle that names no GDI object, which is how a deleted one is
    // told from a live object of the wrong type.
    const DWORD type = GetObjectType(image);
    if (type == 0)
        return "a deleted handle";
    if (type != OBJ_BITMAP)
        return "a handle that is not a bitmap";
    return nullptr;
}

// Whether the section's first row in memory is the top of its picture. The
// system reports a top-down section's height as positive, so its rows are
// told by where the system itself reads the bottom row from: two marks, in
// the first and the last row in memory, and the bottom row as the system
// copies it out, in the section's own format.
bool IsTopDown(HBITMAP image, const SectionView &view)
{
    // With one row, the first and last rows are the same memory and the marks would overwrite each
    // other, so the section passes as bottom-up.
    if (view.height < 2)
        return false;
    BYTE *first = view.memoryRow(0);
    BYTE *last = view.memoryRow(view.height - 1);
    // The marks go into the picture's real pixels, so the two bytes are kept and put back before
    // returning.
    const BYTE kept[2] = {first[0], last[0]};
    first[0] = 0x00;
    last[0] = 0xFF;
    // GDI may hold drawing calls in a batch; they are finished here, before the system reads the
    // section.
    GdiFlush();
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info = {};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = view.width;
    info.header.biHeight = view.height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(view.bitsPerPixel);
    info.header.biCompression = view.bitFields ? BI_BITFIELDS : BI_RGB;
    // With BI_BITFIELDS the colour masks stand right after the header, where the colour table
    // otherwise begins. The 256 entries also leave room for the table that GetDIBits writes for 8
    // bits and fewer.
    std::memcpy(info.colors, view.masks, sizeof(view.masks));
    std::vector<BYTE> bottom(view.stride);
    const HDC screen = GetDC(nullptr);
    const int copied =
        GetDIBits(screen, image, 0, 1, bottom.data(), reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    first[0] = kept[0];
    last[0] = kept[1];
    // In a bottom-up section the bottom row is first in memory and brings back 0x00; in a top-down
    // one it is last and brings back 0xFF. A failed copy counts as not top-down.
    return copied == 1 && bottom[0] == 0xFF;
}

// What is wrong with a live bitmap as the host's image, for a message; null
// when it is a bottom-up device-independent section, as the interface has it.
const char *BadImage(HBITMAP image)
{
    // The view must be filled first, since IsTopDown writes its marks through the view's row
    // pointers.
    SectionView view;
    if (!ViewSection(image, view))
        return "a bitmap that is not a device-independent section (it has no pixel memory to read)";
    if (IsTopDown(image, view))
        return "a top-down section (its first row in memory is the top of the picture)";
    return nullptr;
}
// The filter put another handle (or null) in the context but left the
// host's original alive.
void JudgeReplacedHandle(CaseReporter &reporter, HGDIOBJ returned, HGDIOBJ host, bool hostDeleted,
                         const std::string &what)
{
    // Nothing leaks when the host gave no handle, when its handle is still in the context, or when
    // the filter deleted it. A null left in place of a live host handle does count as replaced.
    if (host != nullptr && returned != host && !hostDeleted)
        reporter.ReportOnce(FindingCode::HandleLeak, "the filter replaced the host's " + what +
                                                         " in the context but did not delete it; "
                                                         "expected a replaced " +
                                                         what + " to be deleted");
}

// The context's field at a byte offset, for a message.
const char *ContextFieldAt(size_t offset)
{
    struct Field {
        size_t offset;
        const char *name;
    };
    // Must stay in ascending order of offset, because the search below keeps the last field that
    // starts at or before the byte. The image and palette have no entry: JudgeContextBytes skips
    // their bytes before it asks for a name.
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
    // A byte inside a field, or in a gap after it, gets the name of the field before it: the
    // second byte of pointCount is still "pointCount".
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
    // Looks only at the last letter: 3 and "more time" give "3 more times", 2 and "pass" give "2
    // passes". The word must not be empty, since back() reads its last character.
    return std::to_string(count) + " " + one + (count == 1 ? "" : one.back() == 's' ? "es" : "s");
}

void JudgeImage(CaseReporter &reporter, HBITMAP hostImage, const kelFilterContext &returned)
{
    const ResourceLedger &ledger = ResourceLedger::Instance();
    // A null image is accepted only when the host passed none. The checks that follow need a
    // handle to ask about.
    if (returned.image == nullptr) {
        if (hostImage != nullptr)
            reporter.ReportOnce(FindingCode::HostImageLost,
                                std::string("the context holds a null image after the run") +
                                    (ledger.hostImageDeleted() ? " and the host's image was deleted" : "") +
                                    "; expected the host's image or a new device-independent section");
        return;
    }
    // Comes before BadImage, which takes for granted that the handle is a live bitmap.
    if (const char *problem = LostImage(returned.image)) {
        reporter.ReportOnce(FindingCode::HostImageLost,
                            std::string("the context holds ") + problem +
                                " as its image after the run; expected the host's image or a new "
                                "device-independent section");
        return;
    }
    if (const char *problem = BadImage(returned.image)) {
        reporter.ReportOnce(FindingCode::BadImage, std::string("the filter left ") + problem +
                                                       " as the image; expected a bottom-up device-independent "
                                                       "section");
        return;
    }
    // Reached only with a sound image in the context, either the host's own or a new one; what
    // remains to ask is whether a replaced original was deleted.
    JudgeReplacedHandle(reporter, returned.image, hostImage, ledger.hostImageDeleted(), "image");
}

void JudgePalette(CaseReporter &reporter, HPALETTE hostPalette, const kelFilterContext &returned)
{
    const ResourceLedger &ledger = ResourceLedger::Instance();
    // Null is a valid palette to hand back, so only a non-null handle has its type checked. A null
    // still goes on to the leak check below.
    if (returned.palette != nullptr && GetObjectType(returned.palette) != OBJ_PAL) {
        reporter.ReportOnce(
            FindingCode::HostImageLost,
            std::string("the context holds ") +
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
        // A new image or palette handed back in the context now belongs to the host, so it is no
        // leftover even though the ledger still lists it as alive.
        const bool handedBack = resource.handle == reinterpret_cast<uintptr_t>(returned.image) ||
                                resource.handle == reinterpret_cast<uintptr_t>(returned.palette);
        if (handedBack || !IsCountedPerRun(resource.kind))
            continue;
        // Creates the kind's entry on first use. As this comes after the skip above, a kind with
        // nothing left over has no entry in the map.
        std::string &text = left[resource.kind];
        const char *kind = KindName(resource.kind);
        // Resources of one kind are joined with commas, and a kind name that begins with "i" takes
        // "an".
        text +=
            (text.empty() ? "" : ", ") + std::string(*kind == 'i' ? "an " : "a ") + kind + " from " + resource.creator;
    }
    return left;
}

void JudgeContextBytes(CaseReporter &reporter, const std::vector<BYTE> &before, const BYTE *after)
{
    // The length comes from the copy taken before the run, so `after` must point to at least that
    // many bytes.
    for (size_t offset = 0; offset < before.size(); ++offset) {
        // The bytes from image up to fileName are the filter's to replace.
        const bool replaceable =
            offset >= offsetof(kelFilterContext, image) && offset < offsetof(kelFilterContext, fileName);
        if (replaceable || before[offset] == after[offset])
            continue;
        reporter.ReportOnce(FindingCode::ContextWritten, "the filter wrote to byte " + std::to_string(offset) +
                                                             " of the context (" + ContextFieldAt(offset) +
                                                             "); expected only image and palette to change");
        return;
    }
}

void JudgePadding(CaseReporter &reporter, const GuardedSection &section)
{
    const SectionShape shape = section.shape();
    // Rounded up to whole bytes: 10 pixels of 24 bits use 30 bytes of a 32-byte row, leaving bytes
    // 30 and 31 to check; 10 pixels of 1 bit use 2. Unused bits within the last pixel byte are not
    // looked at.
    const size_t used = (size_t(shape.width) * shape.bitsPerPixel + 7) / 8;
    const size_t stride = section.stride();
    for (int32_t row = 0; row < shape.height; ++row) {
        const BYTE *bytes = section.pixels() + size_t(row) * stride;
        for (size_t at = used; at < stride; ++at) {
            // A write is seen only as a difference from the fill, so the section must have been
            // filled with the same value before the run.
            if (bytes[at] == section.fill())
                continue;
            reporter.ReportOnce(FindingCode::PaddingWritten,
                                "the filter wrote byte " + std::to_string(at) + " of row " + std::to_string(row) +
                                    " in memory, in the padding after the row's " + std::to_string(used) +
                                    " bytes of pixels (the rows are " + std::to_string(stride) +
                                    " bytes apart); expected the padding left alone: take the row stride from "
                                    "the section, rounded up to 4 bytes, not from width x bytes per pixel");
            return;
        }
    }
}

void JudgeCancel(CaseReporter &reporter, const CallbackLog &log)
{
    // Without a planned stop, or when the filter asked too few times to be told to stop, there is
    // nothing to judge.
    if (log.stopFromQuery == 0 || log.queries < log.stopFromQuery)
        return;
    // Replays the events in order to place each report before or after the stop. With a stop from
    // query 2, the sequence query, report, query, report, query gives one report after the stop
    // and one query after it.
    uint32_t queries = 0;
    size_t reportsAfter = 0;
    for (const CallbackEvent &event : log.events) {
        if (event.isQuery)
            ++queries;
        else if (queries >= log.stopFromQuery)
            ++reportsAfter;
    }
    const uint32_t queriesAfter = queries - log.stopFromQuery;
    // One more query after the stop may be a second look at the answer;
    // more mean the filter went on working.
    if (reportsAfter == 0 && queriesAfter >= 2)
        reporter.ReportOnce(FindingCode::CancelIgnored,
                            "cancel query " + std::to_string(log.stopFromQuery) +
                                " answered 1 (stop), yet the filter went on to ask " + std::to_string(queriesAfter) +
                                " more cancel queries; expected it to stop before the next row");
    // Progress after the stop is a finding even if it happens once, and it takes the place of the
    // message about queries, so a run gets one or the other.
    if (reportsAfter != 0)
        reporter.ReportOnce(FindingCode::CancelIgnored,
                            "cancel query " + std::to_string(log.stopFromQuery) +
                                " answered 1 (stop), yet the filter " + "went on to report progress " +
                                Plural(reportsAfter, "more time") + "; expected no progress report after the stop");
}

// A report names the row about to be worked on, counted from 0, of a total
// that stays the same for the whole call, one row after another: a host
// draws its progress bar from them, which must neither pass its end nor go
// back.
void JudgeProgress(CaseReporter &reporter, const CallbackLog &log)
{
    // `first` fixes the total for the call and `last` the position not to fall below. Both point
    // into the log's events, which do not change here.
    const CallbackEvent *first = nullptr;
    const CallbackEvent *last = nullptr;
    for (const CallbackEvent &event : log.events) {
        if (event.isQuery)
            continue;
        const std::string reported =
            "the filter reported progress " + std::to_string(event.position) + " of " + std::to_string(event.total);
        // Also catches a total of 0 or less, for which no position is valid. A closing report of
        // 10 of 10 fails: the last valid one is 9 of 10.
        if (event.position < 0 || event.position >= event.total) {
            reporter.ReportOnce(FindingCode::BadProgress,
                                reported + "; expected a position from 0 to total - 1, the row about to be "
                                           "worked on");
            return;
        }
        if (first != nullptr && event.total != first->total) {
            reporter.ReportOnce(FindingCode::BadProgress,
                                reported + " after a report of " + std::to_string(first->total) +
                                    " in the same call; expected one total for the whole call");
            return;
        }
        // Repeated positions and skipped rows pass; only a step back is reported.
        if (last != nullptr && event.position < last->position) {
            reporter.ReportOnce(FindingCode::BadProgress,
                                reported + " after " + std::to_string(last->position) +
                                    " in the same call; expected positions that never go back");
            return;
        }
        if (first == nullptr)
            first = &event;
        last = &event;
    }
}

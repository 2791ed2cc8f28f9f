// What the probe can find wrong with a host, one value each, with the name
// the report and docs/probe.md use and what it means.
#pragma once

#include <cstddef>
#include <iterator>

// The values double as indexes into kProbeCodes, so they must run from 0 without gaps. A new code
// goes before ControlMoved, with its row at the same position in the table: the check below takes
// the number of codes from ControlMoved being last.
enum class ProbeCode {
    ShortContext,
    BadImage,
    PaletteMissing,
    BadSelection,
    BadFileName,
    BadParameters,
    CallbackImbalance,
    WrongThread,
    DeletedImagePassed,
    ImageLost,
    BadCancelAnswer,
    DialogHooksOrder,
    ControlMoved,
};

// Part of what makes a finding distinct, so one code can be listed both as an error and as a
// warning for the same filter. Info findings are listed too, but the summary's opening counts
// leave them out.
enum class Severity { Error, Warning, Info };

// Both texts point to string literals in the constant table, so nothing here is owned or freed.
struct ProbeCodeInfo {
    ProbeCode code;
    const char *name;    // as in the report: "short-context"
    const char *meaning; // one line, for host authors
};

// In the order of ProbeCode, which InfoOf relies on.
inline constexpr ProbeCodeInfo kProbeCodes[] = {
    {ProbeCode::ShortContext, "short-context", "the context is null or its size is below 124 bytes"},
    {ProbeCode::BadImage, "bad-image",
     "the image is null, dead, not a device-independent section, top-down, or its rows are not padded to 4 bytes"},
    {ProbeCode::PaletteMissing, "palette-missing", "a paletted image (1, 4 or 8 bits) comes without a live palette"},
    {ProbeCode::BadSelection, "bad-selection",
     "the point array's rows do not rise, the list or its items cannot be read, a row's items are apart, or the "
     "two forms do not hold the same points"},
    {ProbeCode::BadFileName, "bad-file-name", "the file name is neither null nor a readable, terminated string"},
    {ProbeCode::BadParameters, "bad-parameters",
     "the parameter block cannot be read, has another count, or passes a value outside its parameter's range"},
    {ProbeCode::CallbackImbalance, "callback-imbalance",
     "a callback is not code, or does not take its arguments off the stack or keep EBX, ESI and EDI"},
    {ProbeCode::WrongThread, "wrong-thread",
     "a dialog hook runs on a thread that does not own the dialog, or calls into the plug-in overlap from two "
     "threads"},
    {ProbeCode::DeletedImagePassed, "deleted-image-passed",
     "the host passed again an image that a filter had replaced and deleted"},
    {ProbeCode::ImageLost, "image-lost",
     "an image a filter handed over, or one it refused or stopped on, was gone at the next call"},
    {ProbeCode::BadCancelAnswer, "bad-cancel-answer", "the cancel callback answered something other than 0 or 1"},
    {ProbeCode::DialogHooksOrder, "dialog-hooks-order",
     "the dialog hooks came out of order: open without a live window, twice, or close without open or after the "
     "window went"},
    {ProbeCode::ControlMoved, "control-moved",
     "the control the probe placed on the dialog moved, changed size or was gone before the close hook"},
};

// Runs at compile time through the assertion below, so a table out of step with the enum stops the
// build instead of mislabelling findings.
constexpr bool CodesInOrder()
{
    // Row i must hold the code whose value is i. With the rows of BadImage and PaletteMissing
    // swapped, row 1 would hold value 2 and the check would fail.
    for (size_t i = 0; i < std::size(kProbeCodes); ++i)
        if (static_cast<size_t>(kProbeCodes[i].code) != i)
            return false;
    // The loop cannot notice rows missing at the end, so the length is compared too: ControlMoved
    // is 12, which calls for 13 rows.
    return std::size(kProbeCodes) == static_cast<size_t>(ProbeCode::ControlMoved) + 1;
}
static_assert(CodesInOrder(), "kProbeCodes lists every code once, in the order of ProbeCode");

// Indexes without a range check, so `code` must be one of the enumerators.
inline const ProbeCodeInfo &InfoOf(ProbeCode code)
{
    return kProbeCodes[static_cast<size_t>(code)];
}
const char *SeverityName(Severity severity);

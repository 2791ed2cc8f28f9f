/*
 * Holds the table that gives each finding code its printed name, its severity and a text saying
 * when it is reported, with the lookups into it. CodeInfo goes from a code straight to its row by
 * position, so the table and the FindingCode enumeration have to be kept in the same order.
 * SeverityName supplies the words for severities that finding.cpp writes to JSON and matches when
 * it reads a line back. Everything here is constant data, so lookups need no setup and may be
 * repeated freely.
 */
#include "check/finding_codes.h"

// Row n must describe the code whose value is n: LoadFailed stands first and so has to be 0,
// BadExports 1, BadDescriptor 2. A row inserted in the middle without the same change to the
// enumeration would give every later code its neighbour's name and severity. The names are what
// findings carry as text, so renaming one changes what a reader of the reports has to look for.
// The severity set here applies wherever the code is reported, since MakeFinding takes no severity
// from its caller. The numbers in the texts, such as the 20 loads or the 123-byte context, only
// describe the checks; altering them here changes no check.
const FindingCodeInfo kFindingCodes[] = {
    {FindingCode::LoadFailed, "load-failed", FindingSeverity::Error,
     "the library did not load or unload, at one of the 20 attempts"},
    {FindingCode::BadExports, "bad-exports", FindingSeverity::Error,
     "an entry point is missing by name, or is not at its ordinal (1 `kelGetPluginHeader`, 2 `kelGetFilterHeader`, "
     "3 `kelGetFilter`), or the library exports more than the three"},
    {FindingCode::BadDescriptor, "bad-descriptor", FindingSeverity::Error,
     "a header or descriptor that cannot be read or has the wrong size; a null, unreadable or unterminated name or "
     "id; an id that is empty, not upper-case words joined by underscores, used twice or differing from another only "
     "in case; a null About hook; no filters or too many; a non-null answer past the filter count; one record "
     "given for two indexes; `kelGetFilter(i)` not the descriptor's procedure; a parameter with an unknown type, an "
     "unreadable label, or a default outside minimum..maximum (when the minimum is not above the maximum); one "
     "dialog hook without the other; a descriptor that changed while its filter ran, or another record or other "
     "pointers from `kelGetFilterHeader` asked again after the runs"},
    {FindingCode::LongText, "long-text", FindingSeverity::Warning,
     "a name, id or label longer than 255 characters, which a host may cut"},
    {FindingCode::StackImbalance, "stack-imbalance", FindingSeverity::Error,
     "a call left the stack pointer off: the function does not use the standard calling convention (or takes other "
     "arguments)"},
    {FindingCode::RegisterClobbered, "register-clobbered", FindingSeverity::Error,
     "a call did not give back EBX, ESI, EDI or EBP, left the direction flag set, or changed the x87 control word or "
     "MXCSR's control bits, all of which the standard calling convention leaves to the caller"},
    {FindingCode::RuntimeStateChanged, "runtime-state-changed", FindingSeverity::Error,
     "a call changed the locale of the C runtime that the plug-in shares with the host"},
    {FindingCode::ShortContextAccepted, "short-context-accepted", FindingSeverity::Error,
     "with a 123-byte context the filter did not answer 1 at once, or called back, showed a box, made or deleted "
     "something, wrote to the context or changed pixels"},
    {FindingCode::LargeContextRefused, "large-context-refused", FindingSeverity::Error,
     "the filter refused a context larger than 124 bytes that it accepted at 124"},
    {FindingCode::OutOfBoundsWrite, "out-of-bounds-write", FindingSeverity::Error,
     "the filter wrote outside what it was given: past the end or before the start of the pixel memory, past "
     "`pointCount`, past the list's items, past the context's `size`; or past the end of a heap block it made "
     "itself; the message names the object and the byte"},
    {FindingCode::OutOfBoundsRead, "out-of-bounds-read", FindingSeverity::Error,
     "the filter read outside what it was given, as for `out-of-bounds-write`"},
    {FindingCode::ReadOnlyWritten, "read-only-written", FindingSeverity::Error,
     "the filter wrote to what the host hands over only to be read: the point array, the list object or its items, "
     "the parameter block, the file name"},
    {FindingCode::ContextWritten, "context-written", FindingSeverity::Error,
     "the filter changed a context field other than `image` and `palette`"},
    {FindingCode::StalePointer, "stale-pointer", FindingSeverity::Error,
     "the filter read or wrote the context of its previous run, which the checker keeps no-access until the next "
     "run has returned"},
    {FindingCode::HandleLeak, "handle-leak", FindingSeverity::Error,
     "what the plug-in holds of a kind grew in two runs in a row, or rose from each quarter of the random runs to "
     "the next; what its library entry made at a load and left after the unload grew over the 20 loads; something "
     "it made is still alive after it unloaded, or a timer, window hook or window class of its library entry "
     "outlived an unload; a window of its own was still open after a call returned (modeless); a replaced image or "
     "palette was not deleted"},
    {FindingCode::HostImageLost, "host-image-lost", FindingSeverity::Error,
     "after a run the context holds a null or deleted image, or a handle that is no bitmap (or a dead palette), or "
     "the host's image was deleted without a replacement, or the filter deleted the image or palette the run before "
     "handed back"},
    {FindingCode::BadImage, "bad-image", FindingSeverity::Error,
     "the filter left an image that is not a bottom-up device-independent section: a device-dependent bitmap, or a "
     "top-down section"},
    {FindingCode::PaddingWritten, "padding-written", FindingSeverity::Error,
     "the filter changed bytes in the padding at the end of a row of the host's image (a stride taken as width x "
     "bytes per pixel)"},
    {FindingCode::Crash, "crash", FindingSeverity::Error,
     "an access violation outside the guards, a stack overflow, any other exception, a free of a heap block that "
     "is no longer live, or a call of `abort`, `exit` or `ExitProcess`; with the exception code and the place as "
     "module+offset"},
    {FindingCode::UncaughtException, "uncaught-exception", FindingSeverity::Error, "a C++ exception left the plug-in"},
    {FindingCode::Timeout, "timeout", FindingSeverity::Error,
     "a call into the plug-in did not return within `--timeout` seconds (with where it was); the filter's "
     "remaining cases are skipped"},
    {FindingCode::ThreadLeftRunning, "thread-left-running", FindingSeverity::Error,
     "a thread that the plug-in started was still running 1 s after a call returned, or after the library "
     "unloaded, or changed the host's pixels after the filter had returned; the checker ends it"},
    {FindingCode::CallbackAfterReturn, "callback-after-return", FindingSeverity::Error,
     "the progress or cancel callback was called from another thread than the filter's, or after the filter had "
     "returned"},
    {FindingCode::DialogDamaged, "dialog-damaged", FindingSeverity::Error,
     "a dialog hook destroyed the host's dialog, or after the open hook the host's dialog procedure no longer got "
     "the messages sent to the dialog, or was not told of OK or Cancel when a user clicked it or pressed Enter or "
     "Esc, or after the close hook the host's own subclass of the dialog no longer got them"},
    {FindingCode::CancelIgnored, "cancel-ignored", FindingSeverity::Error,
     "after the cancel query answered 1 the filter reported progress again"},
    {FindingCode::BadProgress, "bad-progress", FindingSeverity::Error,
     "within one call the filter reported a position outside 0 to total - 1, a total of another value than its "
     "first report's, or a position below the one before, which would take a host's progress bar past its end or "
     "back"},
    {FindingCode::SelectionMisread, "selection-misread", FindingSeverity::Error,
     "with the top rows selected the filter changed rows outside them and left rows inside as they were that it "
     "changes without a selection (the selection read upside down)"},
    {FindingCode::SelectionIgnored, "selection-ignored", FindingSeverity::Info,
     "the filter changed the same pixels with a selection as without one"},
    {FindingCode::BadResult, "bad-result", FindingSeverity::Warning, "a filter returned something other than 0 or 1"},
    {FindingCode::ResourcesHeld, "resources-held", FindingSeverity::Info,
     "after its first run the plug-in holds something it made, such as a cache, or its library entry left "
     "something alive after the unload that did not grow beyond what a static runtime keeps; a leak only if the "
     "count grows"},
    {FindingCode::Slow, "slow", FindingSeverity::Warning,
     "the filter took more than 1 microsecond a pixel on 640 x 480 (1 s a megapixel), or more than 100 ms on each "
     "of 5 calls in a row on pictures of at most 70 x 50, after which the case's other runs are skipped"},
    {FindingCode::MessageBoxShown, "message-box", FindingSeverity::Info, "a box the plug-in showed, answered with OK"},
    {FindingCode::WindowClosed, "window-closed", FindingSeverity::Info,
     "a window other than a message box that the plug-in opened on the calling thread (a dialog of its own), closed "
     "by the checker"},
    {FindingCode::NoCancelQueries, "no-cancel-queries", FindingSeverity::Info,
     "the filter asked no cancel query on any test picture, so its cancel path was not tried"},
    {FindingCode::Skipped, "skipped", FindingSeverity::Info, "a case not run because the filter hung earlier"},
    {FindingCode::CheckerLimit, "checker-limit", FindingSeverity::Info,
     "something the checker itself could not set up"},
};

// Counted from the array itself, so a new row is included without a second edit. The division
// works only where the full array is visible, which is why the count is defined beside the table.
// Valid row positions run from 0 to one less than this count.
const size_t kFindingCodeCount = sizeof(kFindingCodes) / sizeof(kFindingCodes[0]);

// Gives the row itself and not a copy; the reference stays valid for the whole run, as the table
// is never rebuilt. The code must be one of the enumerators that has a row: a number turned into a
// FindingCode by a cast has to be checked against kFindingCodeCount first.
const FindingCodeInfo &CodeInfo(FindingCode code)
{
    // The position alone decides. The code stored in the row is not compared with the one asked
    // for, so a table out of order would answer with the wrong row and no error.
    return kFindingCodes[static_cast<size_t>(code)];
}

// These words are part of the JSON form of a finding: FindingToJson writes them and
// SeverityFromName accepts exactly these, in lower case. Changing one means that lines written
// with the old word are no longer read as findings. The result points to a string literal, so the
// caller neither frees it nor has to copy it.
const char *SeverityName(FindingSeverity severity)
{
    // There is no default label, which lets a compiler that checks switches over enumerations warn
    // when a new severity has no case here. Such a severity also needs a place in the list that
    // SeverityFromName tries.
    switch (severity) {
    case FindingSeverity::Error: return "error";
    case FindingSeverity::Warning: return "warning";
    case FindingSeverity::Info: return "info";
    }
    // Reached only by a value that is none of the three cases. It is named as the gravest
    // severity, so that an unexpected value is not shown as something milder.
    return "error";
}

// Every code that a finding can carry, with its severity and what it means:
// the one table that the cases report by, that `kelhost check --codes`
// prints and that the list of codes in docs/checker.md is held to by a test.
#pragma once

#include <cstddef>

enum class FindingSeverity { Error, Warning, Info };

enum class FindingCode {
    LoadFailed,
    BadExports,
    BadDescriptor,
    LongText,
    StackImbalance,
    RegisterClobbered,
    RuntimeStateChanged,
    ShortContextAccepted,
    LargeContextRefused,
    OutOfBoundsWrite,
    OutOfBoundsRead,
    ReadOnlyWritten,
    ContextWritten,
    StalePointer,
    HandleLeak,
    HostImageLost,
    BadImage,
    PaddingWritten,
    Crash,
    UncaughtException,
    Timeout,
    ThreadLeftRunning,
    CallbackAfterReturn,
    DialogDamaged,
    CancelIgnored,
    BadProgress,
    SelectionMisread,
    SelectionIgnored,
    BadResult,
    ResourcesHeld,
    Slow,
    MessageBoxShown,
    WindowClosed,
    NoCancelQueries,
    Skipped,
    CheckerLimit,
};

struct FindingCodeInfo {
    FindingCode code;
    const char *name; // "out-of-bounds-write": what reports and JSON carry
    FindingSeverity severity;
    const char *meaning; // one line, as docs/checker.md's table has it
};

// In the enumeration's order, so that a code is its own index.
extern const FindingCodeInfo kFindingCodes[];
extern const size_t kFindingCodeCount;

const FindingCodeInfo &CodeInfo(FindingCode code);
inline const char *CodeName(FindingCode code)
{
    return CodeInfo(code).name;
}
inline FindingSeverity CodeSeverity(FindingCode code)
{
    return CodeInfo(code).severity;
}

const char *SeverityName(FindingSeverity severity);

// kelhost's exit statuses: one meaning each. `kelhost --help` prints
// this table, and the table in docs/host.md is copied from that output.
#pragma once

enum class ExitStatus : int {
    Done = 0,            // the filter ran to the end and its image was written
    Refused = 1,         // the filter refused the image or failed (result 1); nothing written
    BadInput = 2,        // a usage error, a file that cannot be read or written, a plug-in that cannot be used
    PluginCrashed = 3,   // the plug-in crashed or broke the interface while running; nothing written
    DialogCancelled = 4, // the parameter dialog was cancelled; nothing ran
    Cancelled = 5,       // the run was cancelled (Ctrl+C or --cancel-after); nothing written unless --keep-partial
    TimedOut = 6,        // --timeout ran out while loading the plug-in or running the filter; nothing written
};

struct ExitStatusInfo {
    ExitStatus status;
    const char *meaning;
};

extern const ExitStatusInfo kExitStatuses[7];

inline int ToExitCode(ExitStatus status)
{
    return static_cast<int>(status);
}

// How bad a status is in a batch, whose exit status is its worst file's:
// a crash or a hang is worse than a bad file, a bad file worse than a
// cancel, and a refusal the mildest failure.
int Severity(ExitStatus status);

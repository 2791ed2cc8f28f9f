/*
 * Describes each exit status in words and ranks the statuses so that the worst of several can be
 * picked.
 */
#include "run/exit_status.h"

const ExitStatusInfo kExitStatuses[7] = {
    {ExitStatus::Done, "done: the filter ran and its image was written"},
    {ExitStatus::Refused, "refused: the filter refused the image or failed; nothing written"},
    {ExitStatus::BadInput, "error: bad command line, unreadable or unwritable file, or unusable plug-in; nothing written"},
    {ExitStatus::PluginCrashed, "the plug-in crashed, tried to end the process, or left no usable image; nothing written"},
    {ExitStatus::DialogCancelled, "the parameter dialog was cancelled; nothing ran"},
    {ExitStatus::Cancelled, "cancelled (Ctrl+C or --cancel-after); nothing written unless --keep-partial"},
    {ExitStatus::TimedOut, "--timeout ran out while loading the plug-in or running the filter; nothing written"},
};

// The rank is not the exit code, so compare ranks: Cancelled has code 5 but rank 2, while BadInput
// has code 2 but rank 4.
int Severity(ExitStatus status)
{
    switch (status) {
    case ExitStatus::Done:
        return 0;
    case ExitStatus::Refused:
        return 1;
    case ExitStatus::Cancelled:
        return 2;
    case ExitStatus::DialogCancelled:
        return 3;
    case ExitStatus::BadInput:
        return 4;
    case ExitStatus::TimedOut:
        return 5;
    case ExitStatus::PluginCrashed:
        return 6;
    }
    // Reached only by a value that is no named status; it ranks with the worst.
    return 6;
}

// The progress and cancel callbacks that kelhost gives a filter. Progress is
// drawn as a bar on stderr when it is a terminal; the cancel query answers 1
// after Ctrl+C, or at the Nth query when the user asked for that.
#pragma once

#include "kelpo_plugin.h"

void PrepareRunCallbacks(long cancelAfter);

// What the callbacks saw of one run.
struct RunCallbackRecord {
    bool cancelled = false;    // a cancel query answered 1
    bool reported = false;     // at least one progress report came
    int32_t position = 0;      // the last report's row...
    int32_t total = 0;         // ...of this many
    long cancelQueries = 0;
};

// Ends the bar (at 100% unless the run was cancelled) and tells what was seen.
RunCallbackRecord FinishRunCallbacks();

void KEL_API OnProgress(int32_t position, int32_t total, const char *text);
int32_t KEL_API OnCancelQuery(void);

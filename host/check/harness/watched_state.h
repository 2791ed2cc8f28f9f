// What the checker snapshots about the process and the calling thread around
// the plug-in's calls, and when it compares it; and, as rows that say so,
// what it does not. The one list that docs/checker.md's table is held to by
// a test, so that what the checker cannot see is written down too.
#pragma once

#include <cstddef>

struct WatchedState {
    const char *what;
    const char *compared; // when, and under which code; "not compared" for what it cannot see
};

extern const WatchedState kWatchedState[];
extern const size_t kWatchedStateCount;

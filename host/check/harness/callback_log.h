// The host callbacks that a checked run hands the filter: progress reports
// and cancel queries are recorded in the order they come, and the cancel
// query answers "stop" from a chosen query on.
#pragma once

#include "kelpo/kelpo_plugin.h"

#include <cstdint>
#include <vector>

struct CallbackEvent {
    bool isQuery;      // a cancel query; otherwise a progress report
    int32_t position;  // progress: the row about to be worked on
    int32_t total;     // progress: the number of rows
};

struct CallbackLog {
    std::vector<CallbackEvent> events;
    uint32_t stopFromQuery = 0; // 1 = the first query; 0 = never
    uint32_t queries = 0;
};

// Clears the log and sets when to answer "stop".
void StartCallbackLog(uint32_t stopFromQuery);

// Callbacks are the host's to take only during a call into the plug-in, on
// the thread that made it. Any other is counted as stray, answered "stop"
// when it is a cancel query, and left out of the log.
void AcceptCallbacks(bool accept);
// The stray callbacks since the last call.
uint32_t TakeStrayCallbacks();
const CallbackLog &CurrentCallbackLog();

void KEL_API LogProgress(int32_t position, int32_t total, const char *text);
int32_t KEL_API LogCancelQuery(void);

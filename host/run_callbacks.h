// The progress and cancel callbacks that kelhost gives a filter. Progress is
// drawn as a bar on stderr when it is a terminal; the cancel query answers 1
// after Ctrl+C, or at the Nth query when the user asked for that.
#pragma once

#include "kelpo_plugin.h"

void PrepareRunCallbacks(long cancelAfter);
void FinishProgress();

void KEL_API OnProgress(int32_t position, int32_t total, const char *text);
int32_t KEL_API OnCancelQuery(void);

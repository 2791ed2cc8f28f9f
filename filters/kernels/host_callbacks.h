// The only way filters reach the host's progress and cancel callbacks: both
// tolerate a null context and null callbacks, so a filter never has to check.
//
// A filter that reports does so once per row, before that row's work: first
// ReportProgress (row, rows), then the cancel query, then the row.
#pragma once

#include "kelpo/kelpo_plugin.h"

void ReportProgress(const kelFilterContext *context, int32_t position, int32_t total, const char *text);
// The host's answer unchanged; 0 without a context or a callback.
int32_t IsCancelRequested(const kelFilterContext *context);

// The interface fixes two answers: 1 asks the filter to stop, 0 lets it go
// on. Any other answer is the filter's to read; the examples differ, and
// each keeps what its hosts have always seen.
enum class StopRule {
    OnOne,      // only 1 stops; anything else goes on
    OnNonzero,  // anything but 0 stops
};

// Asks the host once and reads its answer by the filter's rule.
bool ShouldStop(const kelFilterContext *context, StopRule rule);

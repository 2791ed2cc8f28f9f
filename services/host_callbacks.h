// The only way filters reach the host's progress and cancel callbacks: both
// tolerate a null context and null callbacks, so a filter never has to check.
#pragma once

#include "kelpo_plugin.h"

void ReportProgress(const kelFilterContext *context, int32_t position, int32_t total, const char *text);
int32_t IsCancelRequested(const kelFilterContext *context);

/*
 * Passes calls on to the host's callbacks; a missing cancel callback reads as 0, which neither
 * stop rule takes as a stop.
 */
#include "kernels/host_callbacks.h"

void ReportProgress(const kelFilterContext *context, int32_t position, int32_t total, const char *text)
{
    if (context != nullptr && context->progressProc != nullptr)
        context->progressProc(position, total, text);
}

int32_t IsCancelRequested(const kelFilterContext *context)
{
    if (context == nullptr || context->cancelProc == nullptr)
        return 0;
    return context->cancelProc();
}

bool ShouldStop(const kelFilterContext *context, StopRule rule)
{
    const int32_t answer = IsCancelRequested(context);
    // An answer of 2 goes on under OnOne but stops under OnNonzero.
    return rule == StopRule::OnOne ? answer == 1 : answer != 0;
}

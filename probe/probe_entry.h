// The boundary of every probe filter, written once: the call is counted and
// recorded, a short context is reported and refused before anything else is
// read, what the previous call left is checked, and nothing the job throws
// crosses into the host. The job then probes its own part of the contract
// and answers as the interface says, whatever it found.
#pragma once

#include "kelpo/kelpo_plugin.h"
#include "probe/calls/call_scope.h"
#include "probe/calls/image_watch.h"
#include "probe/report/probe_report.h"

using ProbeJob = int32_t (*)(kelFilterContext &context, const char *filter);

template <const char *Id, ProbeJob Job>
int32_t KEL_API ProbeEntry(kelFilterContext *context) noexcept
{
    try {
        const CallScope call(CallKind::Filter, Id);
        if (context == nullptr || context->size < KEL_MIN_CONTEXT_SIZE) {
            AddFinding(Severity::Error, ProbeCode::ShortContext, Id,
                       context == nullptr ? std::string("the context is null")
                                          : "the context's size is " + std::to_string(context->size) +
                                                ", below the interface's 124 bytes");
            return KEL_RESULT_FAILED;
        }
        CheckWatchedImages(*context, Id);
        return Job(*context, Id);
    } catch (...) {
        return KEL_RESULT_FAILED;
    }
}

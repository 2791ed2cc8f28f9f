// "PROBE_REFUSE": answers 1 and changes nothing, as a filter that cannot
// work on an image does. The host still owns its image, which must be alive
// at the next call.
#include "kelpo/filter_descriptor.h"
#include "probe/probe_entry.h"

namespace {

const char kId[] = "PROBE_REFUSE";

int32_t RefuseProbe(kelFilterContext &context, const char *filter)
{
    WatchKeptImage(context.image, filter);
    return KEL_RESULT_FAILED;
}

} // namespace

extern const kelFilterHeader g_refuseProbe = FilterDescriptor()
    .Id(kId)
    .Name("Probe: a refusal")
    .Procedure(ProbeEntry<kId, RefuseProbe>)
    .Build();

// "PROBE_CONTEXT", at any depth: everything a host puts in the context
// besides the parameters. The image (a live, bottom-up section, rows padded
// to 4 bytes) and, when paletted, its palette; the file name; the
// selection's two forms; and both callbacks, each called once through the
// thunk that checks the standard calling convention. Changes nothing.
#include "kelpo/filter_descriptor.h"
#include "probe/checks/checked_callbacks.h"
#include "probe/checks/context_checks.h"
#include "probe/checks/selection_checks.h"
#include "probe/probe_entry.h"

namespace {

const char kId[] = "PROBE_CONTEXT";

int32_t ContextProbe(kelFilterContext &context, const char *filter)
{
    CheckImageAndPalette(context, filter);
    CheckFileName(context, filter);
    CheckSelection(context, filter);
    ReportProgressChecked(context, 0, 1, "Probing the context", filter);
    AskCancelChecked(context, filter);
    return KEL_RESULT_DONE;
}

} // namespace

extern const kelFilterHeader g_contextProbe = FilterDescriptor()
    .Id(kId)
    .Name("Probe: the context, image, selection and callbacks")
    .Procedure(ProbeEntry<kId, ContextProbe>)
    .Build();

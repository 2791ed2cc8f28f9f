// "PROBE_REPORT": shows what the probe has found so far, as its About box
// does, in a box: "N errors, M warnings in K calls", then the first
// findings. Changes nothing.
#include "kelpo/filter_descriptor.h"
#include "probe/probe_entry.h"
#include "probe/report/report_box.h"

namespace {

const char kId[] = "PROBE_REPORT";

int32_t ReportProbe(kelFilterContext &, const char *)
{
    ShowReportBox();
    return KEL_RESULT_DONE;
}

} // namespace

extern const kelFilterHeader g_reportProbe = FilterDescriptor()
    .Id(kId)
    .Name("Probe: show the findings so far")
    .Procedure(ProbeEntry<kId, ReportProbe>)
    .Build();

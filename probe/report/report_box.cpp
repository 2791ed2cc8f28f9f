/*
 * Shows the report summary, cut to the first few findings, in a box.
 */
#include "report_box.h"

#include "probe_report.h"
#include "warning_box.h"

namespace {

constexpr size_t kFindingsShown = 5;

} // namespace

int ShowReportBox()
{
    return ShowWarningBox(ReportSummary(kFindingsShown).c_str(), "kelprobe");
}

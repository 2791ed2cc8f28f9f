/*
 * Shows the report summary in a box; the report's lock is already released when the box opens.
 */
#include "probe/report/report_box.h"

#include "kernels/warning_box.h"
#include "probe/report/probe_report.h"

namespace {

constexpr size_t kFindingsShown = 5;

} // namespace

int ShowReportBox()
{
    return ShowWarningBox(ReportSummary(kFindingsShown).c_str(), "kelprobe");
}

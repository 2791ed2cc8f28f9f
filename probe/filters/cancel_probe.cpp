// "PROBE_CANCEL": reports every row and asks for a cancel before it, as a
// filter that honours cancels does, and stops before the first row it is
// asked to stop at, answering 0 (done). Every answer must be 0 or 1; the
// image it stopped on stays the host's and must be alive at the next call.
// Changes no pixel.
#include "kelpo/filter_descriptor.h"
#include "kernels/section_description.h"
#include "probe/checks/checked_callbacks.h"
#include "probe/probe_entry.h"

namespace {

const char kId[] = "PROBE_CANCEL";

int32_t CancelProbe(kelFilterContext &context, const char *filter)
{
    WatchKeptImage(context.image, filter);
    SectionDescription image;
    const int32_t rows = DescribeImage(context.image, image) ? image.height : 1;
    for (int32_t row = 0; row < rows; ++row) {
        ReportProgressChecked(context, row, rows, "Probing cancels", filter);
        const std::optional<int32_t> answer = AskCancelChecked(context, filter);
        if (!answer || *answer == 1)
            break;
    }
    return KEL_RESULT_DONE;
}

} // namespace

extern const kelFilterHeader g_cancelProbe = FilterDescriptor()
    .Id(kId)
    .Name("Probe: progress and cancel on every row")
    .Procedure(ProbeEntry<kId, CancelProbe>)
    .Build();

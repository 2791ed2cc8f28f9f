// Whether the filter reads the selection the right way up. Each working
// picture is run whole, then with its top rows selected (row 0 is the top
// of the picture, the last row in memory). A filter that changes rows
// outside the selection while rows inside that it changes when it runs
// whole stay as they were has read the selection wrong, most often taking
// row y as row y in memory. One that changes exactly what it changes
// without a selection ignores the selection, which the interface leaves to
// the filter: that is only noted.
#include "check/cases/cases.h"

#include "check/cases/run_plans.h"

#include <algorithm>

namespace {

struct RowCompare {
    const std::vector<BYTE> &pixels;
    size_t stride;
    BYTE fill;

    bool Changed(int32_t memoryRow) const
    {
        const BYTE *row = pixels.data() + size_t(memoryRow) * stride;
        return std::any_of(row, row + stride, [this](BYTE value) { return value != fill; });
    }
};

SelectionPlan TopRows(int32_t width, int32_t rows)
{
    SelectionPlan plan;
    for (int32_t row = 0; row < rows; ++row)
        plan.points.insert(plan.points.end(), {{0, row}, {width - 1, row}});
    plan.arrayForm = true;
    plan.listForm = true;
    return plan;
}

void JudgeSelection(FilterCase &check, const SectionShape &shape, const RunOutcome &whole, const RunOutcome &top,
                    int32_t selectedRows)
{
    const size_t stride = whole.pixels.size() / size_t(shape.height);
    const RowCompare wholeRows{whole.pixels, stride, kPictureFill};
    const RowCompare topRows{top.pixels, stride, kPictureFill};
    int32_t changedOutside = -1;
    int32_t keptInside = -1;
    for (int32_t memoryRow = 0; memoryRow < shape.height; ++memoryRow) {
        const int32_t pictureRow = shape.height - 1 - memoryRow;
        const bool selected = pictureRow < selectedRows;
        if (!selected && topRows.Changed(memoryRow) && changedOutside < 0)
            changedOutside = pictureRow;
        if (selected && wholeRows.Changed(memoryRow) && !topRows.Changed(memoryRow) && keptInside < 0)
            keptInside = pictureRow;
    }
    const std::string selection =
        "picture rows 0 to " + std::to_string(selectedRows - 1) + " selected (row 0 at the top)";
    if (changedOutside >= 0 && keptInside >= 0)
        check.reporter.ReportOnce(FindingCode::SelectionMisread,
                                  "with " + selection + " the filter changed picture row " +
                                      std::to_string(changedOutside) + ", outside the selection, and left row " +
                                      std::to_string(keptInside) +
                                      ", inside it, as it was, though it changes that row without a selection; "
                                      "expected the selection's rows counted from the top of the picture, which is "
                                      "the last row in memory");
    else if (top.pixels == whole.pixels && changedOutside >= 0)
        check.reporter.ReportOnce(FindingCode::SelectionIgnored,
                                  "with " + selection + " the filter changed the same pixels as without a selection");
}

} // namespace

void RunSelectionUseCase(FilterCase &check)
{
    uint32_t run = 0;
    for (RunPlan plan : WorkingPictures()) {
        const SectionShape shape = *plan.image;
        check.reporter.BeginRun(DescribePicture(plan) + ", no selection");
        const RunOutcome whole = check.probe.Run(plan, ++run);
        if (!whole.ran || whole.result != KEL_RESULT_DONE || whole.pixels.empty() || whole.pixels.size() % shape.height)
            continue;
        const int32_t selectedRows = (shape.height + 1) / 2;
        plan.selection = TopRows(shape.width, selectedRows);
        check.reporter.BeginRun(DescribePicture(plan) + ", the top " + std::to_string(selectedRows) + " rows selected");
        const RunOutcome top = check.probe.Run(plan, ++run);
        if (top.ran && top.result == KEL_RESULT_DONE && top.pixels.size() == whole.pixels.size())
            JudgeSelection(check, shape, whole, top, selectedRows);
    }
}

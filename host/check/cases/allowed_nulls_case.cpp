// The nulls that the interface lets a host pass: no progress callback, no
// cancel callback, no file name, no parameter block, and a point count with
// no point array (which means the whole image). Each alone, then all at
// once; a filter that calls or reads one of them without a check crashes,
// and the crash says what was null.
#include "check/cases/cases.h"

#include "check/cases/run_plans.h"
#include "check/harness/fault_handlers.h"

namespace {

struct AllowedNull {
    const char *name;
    void (*apply)(RunPlan &plan);
};

void SelectAllRowsWithoutArray(RunPlan &plan)
{
    for (int32_t row = 0; row < plan.image->height; ++row)
        plan.selection.points.insert(plan.selection.points.end(), {{0, row}, {plan.image->width - 1, row}});
    plan.selection.arrayForm = true;
    plan.nullPoints = true;
}

const AllowedNull kNulls[] = {
    {"progressProc", [](RunPlan &plan) { plan.noProgress = true; }},
    {"cancelProc", [](RunPlan &plan) { plan.noCancel = true; }},
    {"fileName", [](RunPlan &plan) { plan.noFileName = true; }},
    {"paramBlock", [](RunPlan &plan) { plan.params = false; }},
    {"params (with the block's count above 0)", [](RunPlan &plan) { plan.nullParams = true; }},
    {"points (with pointCount above 0)", SelectAllRowsWithoutArray},
};

} // namespace

void RunAllowedNullsCase(FilterCase &check)
{
    uint32_t run = 0;
    for (const RunPlan &picture : WorkingPictures()) {
        RunPlan all = picture;
        std::string allNames;
        for (const AllowedNull &null : kNulls) {
            RunPlan plan = picture;
            null.apply(plan);
            null.apply(all);
            allNames += (allNames.empty() ? "" : ", ") + std::string(null.name);
            const std::string what = std::string(null.name) + " null";
            check.reporter.BeginRun(DescribePicture(plan) + ", " + what);
            SetFaultNote(what + ", which the interface allows");
            check.probe.Run(plan, ++run);
        }
        const std::string what = allNames + " all null";
        check.reporter.BeginRun(DescribePicture(all) + ", " + what);
        SetFaultNote(what + ", which the interface allows");
        check.probe.Run(all, ++run);
    }
    SetFaultNote(std::string());
}

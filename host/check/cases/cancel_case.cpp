// Cancel answered 1 at the first, a middle and the last query that a run
// makes: after the stop the filter may clean up and return, but it must not
// report progress on more rows.
#include "check/cases/cases.h"

#include "check/cases/run_plans.h"

#include <set>

void RunCancelCase(FilterCase &check)
{
    uint32_t run = 0;
    bool asked = false;
    for (RunPlan plan : WorkingPictures()) {
        plan.image->height = 9; // a few rows more, so that first, middle and last differ
        check.reporter.BeginRun(DescribePicture(plan) + ", counting the cancel queries");
        const RunOutcome counted = check.probe.Run(plan, ++run);
        const uint32_t queries = counted.callbacks.queries;
        if (queries == 0)
            continue;
        asked = true;
        for (uint32_t stop : std::set<uint32_t>{1, (queries + 1) / 2, queries}) {
            plan.stopFromQuery = stop;
            check.reporter.BeginRun(DescribePicture(plan) + ", stop at query " + std::to_string(stop) + " of " +
                                    std::to_string(queries));
            check.probe.Run(plan, ++run);
        }
    }
    if (!asked) {
        check.reporter.BeginRun("");
        check.reporter.Report(FindingCode::NoCancelQueries,
                              "the filter asked no cancel query on any test picture; its cancel path was not tried");
    }
}

// Every selection of selection_plans.h on the pictures that filters work
// on, with the pixel memory guarded on either side: a filter that does not
// clip a hostile span writes outside the picture and is caught.
#include "check/cases/cases.h"

#include "check/cases/run_plans.h"
#include "check/cases/selection_plans.h"

void RunSelectionsCase(FilterCase &check)
{
    uint32_t run = 0;
    for (const RunPlan &picture : WorkingPictures()) {
        const SectionShape shape = *picture.image;
        for (const NamedSelection &selection : SelectionPlans(shape.width, shape.height)) {
            for (GuardSide side : {GuardSide::After, GuardSide::Before}) {
                RunPlan plan = picture;
                plan.guard = side;
                plan.selection = selection.plan;
                check.reporter.BeginRun(DescribePicture(plan) + ", " + selection.name);
                check.probe.Run(plan, ++run);
            }
        }
    }
}

/*
 * Builds the run plans for test pictures and puts a plan into words for the reports.
 */
#include "run_plans.h"

RunPlan PicturePlan(SectionShape shape, bool palette, GuardSide side)
{
    RunPlan plan;
    plan.image = shape;
    plan.palette = palette;
    plan.guard = side;
    return plan;
}

std::vector<RunPlan> WorkingPictures()
{
    return {PicturePlan({9, 7, 8}, true), PicturePlan({9, 7, 24}, false), PicturePlan({9, 7, 24}, true),
            PicturePlan({9, 7, 32}, false)};
}

// The image is tested first, as a plan without one has no shape to read. A 9 x 7 plan at 24 bits,
// no palette, guarded after, gives "24 bits 9 x 7, no-access page after the pixels".
std::string DescribePicture(const RunPlan &plan)
{
    if (!plan.image)
        return std::string("a null image") + (plan.palette ? " with a palette" : "");
    const SectionShape &shape = *plan.image;
    return std::to_string(shape.bitsPerPixel) + " bits " + std::to_string(shape.width) + " x " +
           std::to_string(shape.height) + (plan.palette ? " with a palette" : "") +
           (plan.guard == GuardSide::After ? ", no-access page after the pixels"
                                           : ", no-access page before the pixels");
}

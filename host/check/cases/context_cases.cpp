// The cases about the context itself and the pictures in it: a context too
// short to read, larger ones, no image, and every depth at odd sizes with
// the pixel memory guarded on either side.
#include "check/cases/cases.h"

#include "check/cases/run_plans.h"

namespace {

// One byte under the minimum, the closest size that still counts as too short.
constexpr uint32_t kShortContext = KEL_MIN_CONTEXT_SIZE - 1;
const uint32_t kLargerContexts[] = {KEL_MIN_CONTEXT_SIZE + 1, 256, 4096};
// The depth 0 is a placeholder that RunDepthCase fills in. Odd widths leave rows that end off a
// four-byte boundary: 9 pixels at 24 bits take 27 bytes, padded to 28.
const SectionShape kOddSizes[] = {{1, 1, 0}, {9, 7, 0}, {61, 45, 0}};

} // namespace

void RunShortContextCase(FilterCase &check)
{
    uint32_t run = 0;
    for (RunPlan plan : WorkingPictures()) {
        plan.contextSize = kShortContext;
        check.reporter.BeginRun(DescribePicture(plan));
        check.probe.RunShortContext(plan, ++run);
    }
}

// The run at the plan's default size comes first as the baseline for the larger ones, which change
// nothing but contextSize.
void RunContextSizesCase(FilterCase &check)
{
    uint32_t run = 0;
    for (RunPlan plan : WorkingPictures()) {
        check.reporter.BeginRun(DescribePicture(plan) + ", 124-byte context");
        const RunOutcome base = check.probe.Run(plan, ++run);
        for (uint32_t size : kLargerContexts) {
            plan.contextSize = size;
            check.reporter.BeginRun(DescribePicture(plan) + ", " + std::to_string(size) + "-byte context");
            const RunOutcome larger = check.probe.Run(plan, ++run);
            // A refusal counts only against a baseline that ran and returned done; a filter that
            // turns the picture down at the smallest size as well is not blamed on the size.
            if (base.ran && larger.ran && base.result == KEL_RESULT_DONE && larger.result != KEL_RESULT_DONE)
                check.reporter.ReportOnce(FindingCode::LargeContextRefused,
                                          "with a context of " + std::to_string(size) + " bytes the filter returned " +
                                              std::to_string(larger.result) +
                                              ", with 124 bytes 0; expected a larger context to be accepted like "
                                              "one of 124 bytes");
        }
    }
}

void RunNullImageCase(FilterCase &check)
{
    uint32_t run = 0;
    for (bool palette : {false, true}) {
        // The plan is left without an image; only the palette differs between the two runs.
        RunPlan plan;
        plan.palette = palette;
        check.reporter.BeginRun(DescribePicture(plan));
        check.probe.Run(plan, ++run);
    }
}

void RunDepthCase(FilterCase &check, uint16_t bitsPerPixel)
{
    const bool paletted = bitsPerPixel <= 8;
    uint32_t run = 0;
    for (SectionShape shape : kOddSizes) {
        shape.bitsPerPixel = bitsPerPixel;
        for (GuardSide side : {GuardSide::After, GuardSide::Before}) {
            // The usual pairing goes first, then the unusual one: an 8-bit picture without a
            // palette, a 24-bit picture with one. With three sizes and two guard sides that makes
            // twelve runs a depth.
            for (bool palette : {paletted, !paletted}) {
                const RunPlan plan = PicturePlan(shape, palette, side);
                check.reporter.BeginRun(DescribePicture(plan));
                check.probe.Run(plan, ++run);
            }
        }
    }
}

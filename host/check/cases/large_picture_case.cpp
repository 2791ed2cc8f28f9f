// Pictures of the size users work on, which the small test pictures cannot
// stand for: a filter that asks for a cancel only every 64 rows, or copies
// the picture onto its stack, is only seen on these. A picture of 640 x 480
// is timed first; a filter slower than the per-pixel limit there is slow,
// and the large pictures, which would take it past the time limit, are not
// run. Each large picture is run whole, then stopped at its middle cancel
// query: the stopped run must not come out as the whole one.
#include "check/cases/cases.h"

#include "check/cases/run_plans.h"

#include <algorithm>
#include <cstdio>

namespace {

// One second per megapixel: a hundred times what a simple filter needs.
constexpr double kSlowSecondsPerPixel = 1e-6;
const SectionShape kTimingPicture = {640, 480, 24};
const SectionShape kLargePictures[] = {{2500, 2000, 24}, {40000, 24, 1}};

double Pixels(const SectionShape &shape)
{
    return double(shape.width) * shape.height;
}

// False when the filter is too slow for the large pictures. A busy machine
// stretches one run's time, never shortens it: a filter near the limit is
// timed again, up to three times in all, and judged by its fastest run; one
// plainly over it is judged by its first.
bool TimePicture(FilterCase &check, uint32_t &run)
{
    constexpr int kMostTimings = 3;
    constexpr double kPlainlySlow = 4 * kSlowSecondsPerPixel;
    const RunPlan plan = PicturePlan(kTimingPicture, false);
    double perPixel = 0;
    int timings = 0;
    while (timings < kMostTimings && (timings == 0 || perPixel <= kPlainlySlow)) {
        check.reporter.BeginRun(DescribePicture(plan) + ", timed");
        const RunOutcome timed = check.probe.Run(plan, ++run);
        if (!timed.ran)
            return false;
        const double measured = timed.seconds / Pixels(kTimingPicture);
        perPixel = timings++ == 0 ? measured : std::min(perPixel, measured);
        if (perPixel <= kSlowSecondsPerPixel)
            return true;
    }
    const double largeSeconds = perPixel * Pixels(kLargePictures[0]);
    char measured[160];
    std::snprintf(measured, sizeof(measured), "%.0f ms on 640 x 480%s, %.1f microseconds a pixel (%.0f s for 2500 x 2000)",
                  perPixel * Pixels(kTimingPicture) * 1000, timings == 1 ? "" : " at the fastest of its runs",
                  perPixel * 1e6, largeSeconds);
    check.reporter.Report(
        FindingCode::Slow,
        std::string("the filter took ") + measured + "; expected at most 1 microsecond a pixel" +
            (largeSeconds * 1000 < check.request.timeoutMs / 2 ? "" : "; the large pictures were not run"));
    return largeSeconds * 1000 < check.request.timeoutMs / 2;
}

bool AnyChanged(const std::vector<BYTE> &pixels)
{
    for (BYTE value : pixels) {
        if (value != kPictureFill)
            return true;
    }
    return false;
}

} // namespace

void RunLargePictureCase(FilterCase &check)
{
    uint32_t run = 0;
    if (!TimePicture(check, run))
        return;
    for (const SectionShape &shape : kLargePictures) {
        RunPlan plan = PicturePlan(shape, shape.bitsPerPixel <= 8);
        check.reporter.BeginRun(DescribePicture(plan) + ", counting the cancel queries");
        const RunOutcome whole = check.probe.Run(plan, ++run);
        const uint32_t queries = whole.callbacks.queries;
        if (!whole.ran || queries < 2)
            continue;
        plan.stopFromQuery = (queries + 1) / 2;
        check.reporter.BeginRun(DescribePicture(plan) + ", stop at query " + std::to_string(plan.stopFromQuery) +
                                " of " + std::to_string(queries));
        const RunOutcome stopped = check.probe.Run(plan, ++run);
        if (stopped.ran && !whole.pixels.empty() && stopped.pixels == whole.pixels && AnyChanged(whole.pixels))
            check.reporter.ReportOnce(FindingCode::CancelIgnored,
                                      "cancel query " + std::to_string(plan.stopFromQuery) + " of " +
                                          std::to_string(queries) +
                                          " answered 1 (stop), yet the picture came out as a run that was not "
                                          "stopped; expected the filter to stop before the rest of its rows");
    }
}

/*
 * Builds the filter context a timed run is made on and records when its first progress report
 * came. The constructor and Select both derive the context from the same inputs, while the
 * progress callback and the two static methods share the globals, so runs must not overlap.
 */
#include "bench/bench_context.h"

namespace {

// Host callbacks carry no user data: the one run going on is global.
bool g_reported = false;
LARGE_INTEGER g_firstReport = {};

void KEL_API OnProgress(int32_t, int32_t, const char *)
{
    if (!g_reported)
        QueryPerformanceCounter(&g_firstReport);
    g_reported = true;
}

int32_t KEL_API OnCancelQuery(void)
{
    return 0;
}

} // namespace

BenchContext::BenchContext(HBITMAP image)
{
    inputs_.image = image;
    inputs_.progress = OnProgress;
    inputs_.cancel = OnCancelQuery;
    context_ = FilterContextFor(inputs_);
}

void BenchContext::Select(const BenchRectangle &rectangle)
{
    points_.clear();
    for (long row = rectangle.top; row <= rectangle.bottom; ++row) {
        points_.push_back({int32_t(rectangle.left), int32_t(row)});
        points_.push_back({int32_t(rectangle.right), int32_t(row)});
    }
    items_.clear();
    // Pointers are taken only once points_ is complete, because a push_back that reallocates would
    // leave the earlier ones dangling.
    for (kelPoint &point : points_)
        items_.push_back(&point);
    list_.items = items_.data();
    list_.count = list_.capacity = int32_t(items_.size());
    inputs_.selection = {uint32_t(points_.size()), points_.data(), &list_};
    context_ = FilterContextFor(inputs_);
}

void BenchContext::StartRun()
{
    g_reported = false;
}

std::optional<double> BenchContext::FirstReportMs(const Stopwatch &since)
{
    if (!g_reported)
        return std::nullopt;
    return since.MsUntil(g_firstReport);
}

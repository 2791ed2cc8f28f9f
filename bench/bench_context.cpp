/*
 * Builds the context a filter is called with: an image, an optional selection and two callbacks.
 * The moment of a run's first progress report is kept in file-level state, so StartRun has to come
 * before each run, or FirstReportMs could answer with an earlier run's report.
 */
#include "bench_context.h"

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
    context_.size = sizeof(context_);
    context_.image = image;
    context_.progressProc = OnProgress;
    context_.cancelProc = OnCancelQuery;
}

void BenchContext::Select(const BenchRectangle &rectangle)
{
    points_.clear();
    // Rows 2 to 4 give six points: the left and then the right edge of each row.
    for (long row = rectangle.top; row <= rectangle.bottom; ++row) {
        points_.push_back({int32_t(rectangle.left), int32_t(row)});
        points_.push_back({int32_t(rectangle.right), int32_t(row)});
    }
    items_.clear();
    // Addresses are taken once points_ is complete, since growth may move its elements and leave
    // stored pointers dangling.
    for (kelPoint &point : points_)
        items_.push_back(&point);
    list_.items = items_.data();
    list_.count = list_.capacity = int32_t(items_.size());
    context_.points = points_.data();
    context_.pointCount = uint32_t(points_.size());
    context_.pointList = &list_;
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

// The filter context kelbench hands a filter, as a host fills it: the image,
// an optional selection in both forms, and progress and cancel callbacks
// that never stop the run. The progress callback notes when the first row
// was reported, so that a filter's work can be timed apart from a message
// box it shows before its rows.
#pragma once

#include "kelpo_plugin.h"
#include "stopwatch.h"

#include <optional>
#include <vector>

// Columns `left` to `right` of rows `top` to `bottom`, all inclusive.
struct BenchRectangle {
    long left, top, right, bottom;
};

class BenchContext {
public:
    explicit BenchContext(HBITMAP image);
    BenchContext(const BenchContext &) = delete;
    BenchContext &operator=(const BenchContext &) = delete;
    // Selects the rectangle: two points per row, in the array and the list.
    void Select(const BenchRectangle &rectangle);

    kelFilterContext *get() { return &context_; }
    HBITMAP image() const { return context_.image; }

    // Milliseconds from `since` to the first progress report of the last
    // run; nothing when no row was reported.
    static void StartRun();
    static std::optional<double> FirstReportMs(const Stopwatch &since);

private:
    kelFilterContext context_ = {};
    std::vector<kelPoint> points_;
    std::vector<kelPoint *> items_;
    TList list_ = {};
};

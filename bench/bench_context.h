// The filter context kelbench hands a filter, filled as every host of ours
// fills it: the image, an optional selection in both forms, and progress and
// cancel callbacks of its own that never stop the run. The filter is called
// on it bare, so that nothing but the filter is timed. The progress
// callback notes when the first row was reported, so that a filter's work
// can be timed apart from a message box it shows before its rows.
#pragma once

#include "bench/stopwatch.h"
#include "kelpo/kelpo_plugin.h"
#include "run/filter_call.h"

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
    // Before the first run: the context is filled again from the start.
    void Select(const BenchRectangle &rectangle);

    kelFilterContext *get() { return &context_; }
    HBITMAP image() const { return context_.image; } // what the filter left

    // Milliseconds from `since` to the first progress report of the last
    // run; nothing when no row was reported.
    static void StartRun();
    static std::optional<double> FirstReportMs(const Stopwatch &since);

private:
    FilterInputs inputs_;
    kelFilterContext context_ = {};
    std::vector<kelPoint> points_;
    std::vector<kelPoint *> items_;
    TList list_ = {};
};

// The user's selection as kelhost hands it to a filter, in both of the
// interface's forms at once, made from the same points: the point array
// (`points`, `pointCount`) and a list object (`pointList`) whose items
// point to the array's own points, in the same order.
//
// A rectangle or a mask becomes, for each row that has selected pixels, in
// rising row order, the point of its first and the point of its last
// selected column. A points file is passed on exactly as written, however
// odd its order, so that a filter can be tried on any arrangement.
#pragma once

#include "kelpo/kelpo_plugin.h"
#include "run/filter_call.h"
#include "run/run_request.h"

#include <string>
#include <vector>

class Selection {
public:
    Selection() = default;
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

    // Builds the points that `request` asks for over `image`. False, with a
    // reason in `error`, when a mask or points file cannot be read, a mask
    // does not match the image, or a rectangle, mask or points file selects
    // no pixel of it (the array form would read that as "select everything").
    bool Prepare(const SelectionRequest &request, HBITMAP image, std::string &error);

    // Both forms over the points; with no selection, 0 and null, which
    // both read as the whole image.
    SelectionForms forms() const;

    const std::vector<kelPoint> &points() const { return points_; }

private:
    void Take(std::vector<kelPoint> points);

    bool present_ = false;
    std::vector<kelPoint> points_;
    std::vector<kelPoint *> items_;
    TList list_ = {};
};

/*
 * Builds the selections that the cases put on a picture, as a fixed list and as random draws.
 * Spans makes two points for each row, BothForms wraps points as array and list together, and
 * SelectionPlans names each combination. RandomSelection takes its choices from the caller's
 * generator, so the order of its draws decides what a given seed produces.
 */
#include "check/cases/selection_plans.h"

#include <algorithm>
#include <climits>

namespace {

using Points = std::vector<kelPoint>;

// Both row bounds are included: Spans(0, 1, 0, 8) gives (0,0), (8,0), (0,1), (8,1). The start may
// lie right of the end, which is how reversed spans are made.
Points Spans(int32_t firstRow, int32_t lastRow, int32_t start, int32_t end)
{
    Points points;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        points.push_back({start, row});
        points.push_back({end, row});
    }
    return points;
}

SelectionPlan BothForms(Points points)
{
    return {std::move(points), true, true};
}

} // namespace

std::vector<NamedSelection> SelectionPlans(int32_t width, int32_t height)
{
    const int32_t right = width - 1;
    const int32_t bottom = height - 1;
    Points reversedRows = Spans(0, bottom, 0, right);
    // Reversing the whole array also swaps the two points of each row: at 9 x 7 it begins (8,6),
    // (0,6).
    std::reverse(reversedRows.begin(), reversedRows.end());
    // The first and last point of each row span the picture, while the two between them hold the
    // extreme columns, so a reader that takes the smallest and largest column gets another span.
    Points withMiddle;
    for (int32_t row = 0; row <= bottom; ++row)
        withMiddle.insert(withMiddle.end(), {{0, row}, {INT_MAX, row}, {INT_MIN, row}, {right, row}});

    // The minimum and maximum calls keep the inside rectangle's coordinates within small pictures;
    // at 9 x 7 it covers columns 2 to 6 of rows 1 to 5.
    std::vector<NamedSelection> plans = {
        {"whole rows", BothForms(Spans(0, bottom, 0, right))},
        {"a rectangle inside", BothForms(Spans(std::min(1, bottom), std::max(0, bottom - 1), std::min(2, right),
                                               std::max(0, right - 2)))},
        {"one point per row", BothForms(Spans(0, bottom, right / 2, right / 2))},
        {"empty array and empty list", BothForms({})},
        {"reversed spans", BothForms(Spans(0, bottom, right, 0))},
        {"rows in falling order", BothForms(reversedRows)},
        {"negative columns", BothForms(Spans(0, bottom, -5, std::min(3, right)))},
        {"columns past the right edge", BothForms(Spans(0, bottom, std::max(0, right - 1), right + 10))},
        {"the widest columns", BothForms(Spans(0, bottom, INT_MIN, INT_MAX))},
        {"rows off the picture", BothForms({{0, -1}, {right, -1}, {0, height}, {right, height}, {0, INT_MAX}})},
        {"points between first and last", BothForms(withMiddle)},
        {"array form only", {Spans(0, bottom, 0, right), true, false}},
        {"list form only", {Spans(0, bottom, 0, right), false, true}},
        {"a list with room for more items", {Spans(0, bottom, 0, right), true, true, 16}},
        {"an empty list with room for items", {{}, true, true, 16}},
    };
    return plans;
}

SelectionPlan RandomSelection(int32_t width, int32_t height, std::mt19937 &random)
{
    std::uniform_int_distribution<int> pick(0, 9);
    // Four draws in ten give no selection at all.
    if (pick(random) < 4)
        return {};
    std::uniform_int_distribution<int32_t> column(-3, width + 3);
    std::uniform_int_distribution<int32_t> row(-2, height + 2);
    // The count may be odd, leaving a point without a partner; a height of 7 allows 0 to 18
    // points.
    std::uniform_int_distribution<int> count(0, 2 * height + 4);
    Points points(static_cast<size_t>(count(random)));
    for (kelPoint &point : points)
        point = {column(random), row(random)};
    // Mostly in rising row order, as hosts send them; now and then as drawn.
    if (pick(random) < 7)
        std::stable_sort(points.begin(), points.end(), [](const kelPoint &a, const kelPoint &b) { return a.y < b.y; });
    // 0 gives both forms, 1 the array alone and 2 the list alone, so at least one form is present.
    const int forms = pick(random) % 3;
    const int32_t spare = pick(random) < 5 ? 0 : std::uniform_int_distribution<int32_t>(1, 32)(random);
    return {std::move(points), forms != 2, forms != 1, spare};
}

/*
 * Reads the selection's array and list into vectors of points, checks each by its own rule and
 * then compares the two. An empty optional stands for a form that was not passed or could not be
 * read, and CompareForms treats both cases alike. A fault in the order of rows is reported but
 * keeps the points, so the comparison still takes place. Memory is tested for reading before it is
 * followed.
 */
#include "probe/checks/selection_checks.h"

#include "probe/report/probe_report.h"
#include "win32/readable_memory.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace {

std::string PointText(const kelPoint &point)
{
    return "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")";
}

void BadSelection(Severity severity, const std::string &filter, const std::string &message)
{
    AddFinding(severity, ProbeCode::BadSelection, filter, message);
}

// The array's points, or nothing when it passes none; reported when it
// cannot be read or its rows go down.
std::optional<std::vector<kelPoint>> ReadPointArray(const kelFilterContext &context, const std::string &filter)
{
    // A zero count or a null pointer is enough to mean that no array was passed.
    if (context.pointCount == 0 || context.points == nullptr)
        return std::nullopt;
    if (!IsReadable(context.points, size_t(context.pointCount) * sizeof(kelPoint))) {
        BadSelection(Severity::Error, filter,
                     "the point array " + Hex(context.points) + " cannot be read for its " +
                         std::to_string(context.pointCount) + " points");
        return std::nullopt;
    }
    const std::vector<kelPoint> points(context.points, context.points + context.pointCount);
    // Equal neighbours are allowed, only a fall is not: rows 3, 3, 5, 4 are reported at point 3.
    // The loop ends at the first fall, so a shuffled array gives one finding.
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].y < points[i - 1].y) {
            BadSelection(Severity::Error, filter,
                         "the point array's rows do not rise: point " + std::to_string(i) + " " +
                             PointText(points[i]) + " follows " + PointText(points[i - 1]));
            break;
        }
    return points;
}

// The list's points, or nothing when there is no list (or it cannot be
// read, which is reported); each row's items must stand together.
std::optional<std::vector<kelPoint>> ReadPointList(const kelFilterContext &context, const std::string &filter)
{
    const TList *list = context.pointList;
    if (list == nullptr)
        return std::nullopt;
    // Each level is tested before the next is read from it: the object before its count, the item
    // table before its pointers, each pointer before its point.
    if (!IsReadable(list, sizeof(TList))) {
        BadSelection(Severity::Error, filter, "the list object " + Hex(list) + " cannot be read");
        return std::nullopt;
    }
    // A negative count must be refused before the cast, which would turn it into a huge size. With
    // a count of 0 the item table is not tested, and the result is an empty vector, which counts
    // as a list that is present.
    if (list->count < 0 || (list->count > 0 && !IsReadable(list->items, size_t(list->count) * sizeof(kelPoint *)))) {
        BadSelection(Severity::Error, filter,
                     "the list's " + std::to_string(list->count) + " items at " + Hex(list->items) +
                         " cannot be read");
        return std::nullopt;
    }
    std::vector<kelPoint> points;
    for (int32_t i = 0; i < list->count; ++i) {
        if (!IsReadable(list->items[i], sizeof(kelPoint))) {
            BadSelection(Severity::Error, filter,
                         "the list's item " + std::to_string(i) + " points at " + Hex(list->items[i]) +
                             ", which cannot be read");
            // One unreadable item drops the whole list, since a partial one would compare as
            // different for the wrong reason.
            return std::nullopt;
        }
        points.push_back(*list->items[i]);
    }
    // Holds the rows already left behind. In rows 4, 4, 2, 4 the step to 2 stores row 4, so item 3
    // is reported for returning to it. Rows 4, 4, 2 pass, because the list's rows need not rise.
    std::set<int32_t> rowsEnded;
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].y == points[i - 1].y)
            continue;
        rowsEnded.insert(points[i - 1].y);
        if (rowsEnded.count(points[i].y) != 0) {
            BadSelection(Severity::Error, filter,
                         "the list's items of row " + std::to_string(points[i].y) + " are not together: item " +
                             std::to_string(i) + " " + PointText(points[i]) + " comes after another row's");
            break;
        }
    }
    return points;
}

// Rows in rising order, each row's points in the order they came.
std::vector<kelPoint> ByRow(std::vector<kelPoint> points)
{
    // The sort must be stable: order within a row is part of the comparison, so x values 3, 5 in
    // one form and 5, 3 in the other count as different.
    std::stable_sort(points.begin(), points.end(), [](const kelPoint &a, const kelPoint &b) { return a.y < b.y; });
    return points;
}

void CompareForms(const std::optional<std::vector<kelPoint>> &array, const std::optional<std::vector<kelPoint>> &list,
                  const std::string &filter)
{
    // With this case gone, a missing form below means that the other one is present and can be
    // dereferenced.
    if (!array && !list)
        return;
    if (!list) {
        BadSelection(Severity::Error, filter,
                     "the point array selects " + std::to_string(array->size()) +
                         " points but there is no list, which reads as the whole image");
        return;
    }
    if (!array) {
        BadSelection(Severity::Error, filter,
                     "the list holds " + std::to_string(list->size()) +
                         " points but the array passes none, which reads as the whole image");
        return;
    }
    // Sorting by row lets a list of (0,2), (1,2), (0,1) match an array of (0,1), (0,2), (1,2).
    const std::vector<kelPoint> fromArray = ByRow(*array);
    const std::vector<kelPoint> fromList = ByRow(*list);
    const auto same = [](const kelPoint &a, const kelPoint &b) { return a.x == b.x && a.y == b.y; };
    // The sizes come first because std::equal is given no end for the list and would read past it
    // if the array were longer.
    if (fromArray.size() != fromList.size() ||
        !std::equal(fromArray.begin(), fromArray.end(), fromList.begin(), same))
        BadSelection(Severity::Error, filter,
                     "the two forms do not hold the same points: the array has " + std::to_string(array->size()) +
                         ", the list " + std::to_string(list->size()) + ", row by row they differ");
}

} // namespace

void CheckSelection(const kelFilterContext &context, const std::string &filter)
{
    const std::optional<std::vector<kelPoint>> array = ReadPointArray(context, filter);
    const std::optional<std::vector<kelPoint>> list = ReadPointList(context, filter);
    CompareForms(array, list, filter);
}

// The selected column span of a row, in both selection forms. The points and
// the list's item array end at an inaccessible page, so any read past
// pointCount or past the list's count crashes the test program.
#include "kelpo/row_range.h"
#include "tests/support/guarded_array.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Span {
    int32_t start;
    int32_t end;
    bool operator==(const Span &other) const { return start == other.start && end == other.end; }
};

std::ostream &operator<<(std::ostream &out, const Span &span)
{
    return out << "(" << span.start << ", " << span.end << ")";
}

// A span that no service answers, so an unwritten out-parameter shows.
constexpr Span kUnwritten = {0x7A7A7A7A, 0x7A7A7A7A};

kelFilterContext ContextWithPoints(const kelPoint *points, uint32_t count)
{
    kelFilterContext context = {};
    context.size = sizeof(context);
    context.points = points;
    context.pointCount = count;
    return context;
}

Span ArraySpan(const kelFilterContext *context, int32_t width, int32_t row, uint32_t &cursor)
{
    Span span = kUnwritten;
    GetRowRange(context, width, row, cursor, span.start, span.end);
    return span;
}

// --- Array form -----------------------------------------------------------

TEST(ArrayRowRange, NoSelectionGivesTheWholeRowForEveryRow)
{
    const GuardedArray<kelPoint> onePoint({{3, 0}});
    const kelFilterContext noCount = ContextWithPoints(onePoint.data(), 0);
    const kelFilterContext noArray = ContextWithPoints(nullptr, 4);
    const struct {
        const char *name;
        const kelFilterContext *context;
        int32_t width;
        Span expected;
    } cases[] = {
        {"null context", nullptr, 10, {0, 9}},
        {"pointCount 0 with points", &noCount, 10, {0, 9}},
        {"points null with pointCount 4", &noArray, 10, {0, 9}},
        {"width 0 selects nothing", nullptr, 0, {0, -1}},
        {"width 1", &noCount, 1, {0, 0}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        uint32_t cursor = 0;
        for (int32_t row : {0, 1, 7}) {
            EXPECT_EQ(ArraySpan(test.context, test.width, row, cursor), test.expected) << "row " << row;
            EXPECT_EQ(cursor, 0u) << "row " << row;
        }
    }
}

struct RowAnswer {
    int32_t row;
    Span span;
    uint32_t cursorAfter;
};

struct ArrayCase {
    const char *name;
    std::vector<kelPoint> points;
    uint32_t cursorBefore;
    std::vector<RowAnswer> answers; // asked in this order with one cursor
};

// Width 10 throughout: the array form never looks at the width once there is
// a selection, so x values outside 0..9 come back as they stand.
TEST(ArrayRowRange, WalksTheGroupsOnceWithTheCallersCursor)
{
    const ArrayCase cases[] = {
        {"rows 2 and 5 only, every row asked",
         {{1, 2}, {4, 2}, {6, 5}, {8, 5}},
         0,
         {{0, {1, 0}, 0},
          {1, {1, 0}, 0},
          {2, {1, 4}, 2},
          {3, {1, 0}, 2},
          {4, {1, 0}, 2},
          {5, {6, 8}, 4},
          {6, {1, 0}, 4}}},
        {"skipped rows are passed over", {{1, 2}, {4, 3}, {5, 3}, {0, 4}, {2, 5}, {3, 5}}, 0,
         {{2, {1, 1}, 1}, {5, {2, 3}, 6}}},
        {"a group of one point", {{7, 0}}, 0, {{0, {7, 7}, 1}}},
        {"first point right of the last", {{9, 0}, {4, 0}}, 0, {{0, {9, 4}, 2}}},
        {"points between first and last are passed over", {{3, 1}, {20, 1}, {10, 1}}, 0, {{1, {3, 10}, 3}}},
        {"x outside the row passed on", {{-4, 0}, {100, 0}}, 0, {{0, {-4, 100}, 2}}},
        {"points above the picture are passed over", {{5, -3}, {2, -1}, {6, 1}}, 0,
         {{0, {1, 0}, 2}, {1, {6, 6}, 3}}},
        {"points below the picture are never reached", {{2, 0}, {3, 0}, {1, 9}}, 0,
         {{0, {2, 3}, 2}, {1, {1, 0}, 2}, {2, {1, 0}, 2}}},
        {"a row past the last group passes over it to pointCount", {{2, 0}, {3, 1}}, 0, {{4, {1, 0}, 2}}},
        {"cursor already at pointCount", {{2, 0}, {3, 1}}, 2, {{1, {1, 0}, 2}}},
        {"cursor beyond pointCount", {{2, 0}, {3, 1}}, 10, {{1, {1, 0}, 10}}},
    };
    for (const ArrayCase &test : cases) {
        SCOPED_TRACE(test.name);
        const GuardedArray<kelPoint> points(test.points);
        const kelFilterContext context = ContextWithPoints(points.data(), static_cast<uint32_t>(points.size()));
        uint32_t cursor = test.cursorBefore;
        for (const RowAnswer &answer : test.answers) {
            EXPECT_EQ(ArraySpan(&context, 10, answer.row, cursor), answer.span) << "row " << answer.row;
            EXPECT_EQ(cursor, answer.cursorAfter) << "row " << answer.row;
        }
    }
}

// A whole image's pass costs one visit per point: the cursor only moves on.
TEST(ArrayRowRange, OnePassOverManyRowsEndsAtPointCount)
{
    std::vector<kelPoint> list;
    for (int32_t row = 0; row < 500; row += 2)
        list.insert(list.end(), {{row % 7, row}, {row % 7 + 3, row}});
    const GuardedArray<kelPoint> points(list);
    const kelFilterContext context = ContextWithPoints(points.data(), static_cast<uint32_t>(points.size()));
    uint32_t cursor = 0;
    for (int32_t row = 0; row < 501; ++row) {
        const Span expected = row % 2 == 0 && row < 500 ? Span{row % 7, row % 7 + 3} : Span{1, 0};
        ASSERT_EQ(ArraySpan(&context, 10, row, cursor), expected) << "row " << row;
    }
    EXPECT_EQ(cursor, points.size());
}

// --- List form ------------------------------------------------------------

// A host's list object over some points; its item array ends at the guard.
class GuardedList {
public:
    explicit GuardedList(std::vector<kelPoint> points) : points_(std::move(points)), items_(ItemsOf(points_))
    {
        list_.methodTable = nullptr; // a plug-in never calls the list's methods
        list_.items = items_.data();
        list_.count = static_cast<int32_t>(items_.size());
        list_.capacity = list_.count;
    }
    TList &list() { return list_; }

private:
    static std::vector<kelPoint *> ItemsOf(std::vector<kelPoint> &points)
    {
        std::vector<kelPoint *> items;
        for (kelPoint &point : points)
            items.push_back(&point);
        return items;
    }

    std::vector<kelPoint> points_;
    GuardedArray<kelPoint *> items_;
    TList list_ = {};
};

kelFilterContext ContextWithList(const TList *list)
{
    kelFilterContext context = {};
    context.size = sizeof(context);
    context.pointList = list;
    return context;
}

Span ListSpan(const kelFilterContext *context, int32_t width, int32_t row)
{
    Span span = kUnwritten;
    GetListRowRange(context, width, row, span.start, span.end);
    return span;
}

TEST(ListRowRange, NoListGivesTheWholeRowAnEmptyListNothing)
{
    // The array form of the same context holds a point: the list form must
    // not look at it.
    const GuardedArray<kelPoint> points({{3, 0}});
    kelFilterContext noList = ContextWithList(nullptr);
    noList.points = points.data();
    noList.pointCount = 1;
    GuardedList empty({});
    const kelFilterContext emptyList = ContextWithList(&empty.list());
    const struct {
        const char *name;
        const kelFilterContext *context;
        int32_t width;
        Span expected;
    } cases[] = {
        {"null context", nullptr, 10, {0, 9}},
        {"pointList null", &noList, 10, {0, 9}},
        {"width 0 and no list", &noList, 0, {0, -1}},
        {"empty list", &emptyList, 10, {-1, -2}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        for (int32_t row : {0, 1, 7, 0})
            EXPECT_EQ(ListSpan(test.context, test.width, row), test.expected) << "row " << row;
    }
}

struct ListCase {
    const char *name;
    std::vector<kelPoint> points;
    std::vector<std::pair<int32_t, Span>> answers; // row and answer, asked in this order
};

TEST(ListRowRange, FirstRunOfTheRowFromTheStartOfTheListEveryTime)
{
    const ListCase cases[] = {
        {"rows in any order, asked in any order and again",
         {{4, 3}, {8, 3}, {1, 1}, {2, 1}, {6, 0}},
         {{3, {4, 8}}, {1, {1, 2}}, {3, {4, 8}}, {0, {6, 6}}, {2, {-1, -2}}, {1, {1, 2}}}},
        {"only the first run of a row counts", {{2, 4}, {5, 4}, {0, 6}, {8, 4}, {9, 4}}, {{4, {2, 5}}, {6, {0, 0}}}},
        {"a run of one point", {{7, 2}}, {{2, {7, 7}}, {3, {-1, -2}}}},
        {"first point right of the last", {{9, 0}, {4, 0}}, {{0, {9, 4}}}},
        {"the run's last item gives the end", {{3, 5}, {20, 5}, {10, 5}}, {{5, {3, 10}}}},
        {"x outside the row passed on", {{-4, 0}, {100, 0}}, {{0, {-4, 100}}}},
        {"a run that ends the list", {{1, 0}, {3, 9}, {4, 9}}, {{9, {3, 4}}, {8, {-1, -2}}}},
        {"negative rows are rows like any other", {{5, -1}}, {{-1, {5, 5}}, {0, {-1, -2}}}},
    };
    for (const ListCase &test : cases) {
        SCOPED_TRACE(test.name);
        GuardedList list(test.points);
        const kelFilterContext context = ContextWithList(&list.list());
        for (const auto &answer : test.answers) {
            EXPECT_EQ(ListSpan(&context, 10, answer.first), answer.second) << "row " << answer.first;
            Span direct = kUnwritten;
            GetRowRangeFromList(&list.list(), answer.first, direct.start, direct.end);
            EXPECT_EQ(direct, answer.second) << "row " << answer.first << " straight from the list";
        }
    }
}

// Items between count and capacity are not the list's: the poison items
// behind a count of 2 would change both answers if they were read, and a
// count below 0 holds nothing (its item array is not even there).
TEST(ListRowRange, ReadsNoItemAtOrBeyondCount)
{
    GuardedList list({{1, 0}, {2, 0}, {5, 0}, {7, 1}});
    list.list().count = 2;
    const kelFilterContext context = ContextWithList(&list.list());
    EXPECT_EQ(ListSpan(&context, 10, 0), (Span{1, 2}));
    EXPECT_EQ(ListSpan(&context, 10, 1), (Span{-1, -2}));

    TList negative = {nullptr, nullptr, -3, 0};
    const kelFilterContext negativeContext = ContextWithList(&negative);
    EXPECT_EQ(ListSpan(&negativeContext, 10, 0), (Span{-1, -2}));
}

} // namespace

// The forward-moving read of the list selection gives, row after row, exactly
// what the list form answers when it searches from the first item, for
// lists in rising row order and in any other order alike.
#include "kelpo/row_range.h"
#include "kernels/list_row_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A list object over a copy of the points, as a host holds one.
class PointList {
public:
    explicit PointList(std::vector<kelPoint> points) : points_(std::move(points))
    {
        for (kelPoint &point : points_)
            items_.push_back(&point);
        list_.items = items_.data();
        list_.count = static_cast<int32_t>(items_.size());
        list_.capacity = list_.count;
    }
    const TList *get() const { return &list_; }

private:
    std::vector<kelPoint> points_;
    std::vector<kelPoint *> items_;
    TList list_ = {};
};

// Runs of points per row, `rows` rows, some rows left out; `shuffled` puts
// the runs in random order, and may split a row into two runs.
std::vector<kelPoint> RandomSelection(std::mt19937 &random, int32_t rows, bool shuffled)
{
    std::vector<std::vector<kelPoint>> runs;
    for (int32_t row = 0; row < rows; ++row) {
        if (random() % 3 == 0)
            continue;
        std::vector<kelPoint> run;
        const int length = 1 + random() % 4;
        for (int k = 0; k < length; ++k)
            run.push_back({static_cast<int32_t>(random() % 40) - 8, row});
        runs.push_back(run);
        if (shuffled && random() % 4 == 0)
            runs.push_back({{static_cast<int32_t>(random() % 40), row}});
    }
    if (shuffled)
        std::shuffle(runs.begin(), runs.end(), random);
    std::vector<kelPoint> points;
    for (const auto &run : runs)
        points.insert(points.end(), run.begin(), run.end());
    return points;
}

TEST(ListRowCursor, AnswersAsTheListFormDoesRowAfterRow)
{
    std::mt19937 random(7);
    for (bool shuffled : {false, true}) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            const int32_t rows = 1 + random() % 30;
            const PointList list(RandomSelection(random, rows, shuffled));
            kelFilterContext context = {};
            context.size = sizeof(context);
            context.pointList = list.get();
            ListRowCursor cursor(&context);
            // Rows beyond the selection's, and now and then a skipped row.
            for (int32_t row = -1; row < rows + 2; row += 1 + (random() % 5 == 0)) {
                SCOPED_TRACE(std::string(shuffled ? "shuffled" : "rising") + " list, attempt " +
                             std::to_string(attempt) + ", row " + std::to_string(row));
                int32_t start = 0, end = 0, wantStart = 0, wantEnd = 0;
                cursor.RowRange(32, row, start, end);
                GetListRowRange(&context, 32, row, wantStart, wantEnd);
                ASSERT_EQ(start, wantStart);
                ASSERT_EQ(end, wantEnd);
            }
        }
    }
}

TEST(ListRowCursor, WithoutAListEveryRowIsWholeAndAnEmptyListSelectsNothing)
{
    const PointList empty({});
    kelFilterContext noList = {};
    noList.size = sizeof(noList);
    kelFilterContext emptyList = noList;
    emptyList.pointList = empty.get();
    const struct {
        const char *name;
        const kelFilterContext *context;
        int32_t start, end;
    } cases[] = {{"null context", nullptr, 0, 9}, {"no list", &noList, 0, 9}, {"empty list", &emptyList, -1, -2}};
    for (const auto &test : cases) {
        ListRowCursor cursor(test.context);
        for (int32_t row = 0; row < 3; ++row) {
            int32_t start = 0, end = 0;
            cursor.RowRange(10, row, start, end);
            EXPECT_EQ(start, test.start) << test.name << ", row " << row;
            EXPECT_EQ(end, test.end) << test.name << ", row " << row;
        }
    }
}

} // namespace

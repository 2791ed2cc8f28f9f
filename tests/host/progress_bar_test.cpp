// The terminal's progress bar, driven by a clock of the test's own: a
// report every row costs at most a redraw every 100 ms, the bar appears
// only once a run has lasted a second, and it ends at its full count.
#include "run/progress_bar.h"

#include <gtest/gtest.h>

namespace {

struct Drawing {
    std::vector<std::string> writes;
    unsigned long now = 0;
    ProgressBar bar{[this](const std::string &text) { writes.push_back(text); }, [this] { return now; }};
};

TEST(ProgressBar, RedrawsAtMostTenTimesASecondAndEndsAtTheFullCount)
{
    Drawing drawing;
    for (int row = 0; row < 3000; ++row) {
        drawing.bar.Report(row, 3000, "Left rotation");
        drawing.now += 1; // a row a millisecond: 3 s in all
    }
    drawing.bar.Finish(true);
    ASSERT_GE(drawing.writes.size(), 3u);
    EXPECT_LE(drawing.writes.size(), 2000u / ProgressBar::kRedrawInterval + 3) << "redraws";
    EXPECT_EQ(drawing.writes.front(), "\r[##########....................] 1000/3000 Left rotation");
    EXPECT_EQ(drawing.writes[drawing.writes.size() - 2], "\r[##############################] 3000/3000 Left rotation");
    EXPECT_EQ(drawing.writes.back(), "\n");
}

TEST(ProgressBar, ACancelledRunEndsWhereItStopped)
{
    Drawing drawing;
    drawing.bar.Report(0, 10, "painting in White");
    drawing.now = 1500;
    drawing.bar.Report(2, 10, "painting in White");
    drawing.now = 1550;
    drawing.bar.Report(4, 10, "painting in White"); // within 100 ms: not drawn
    drawing.bar.Finish(false);
    const std::vector<std::string> expected = {"\r[######........................] 2/10 painting in White",
                                               "\r[############..................] 4/10 painting in White", "\n"};
    EXPECT_EQ(drawing.writes, expected);
}

TEST(ProgressBar, ARunShorterThanASecondShowsNoBar)
{
    Drawing drawing;
    for (int row = 0; row < 900; ++row, ++drawing.now)
        drawing.bar.Report(row, 900, "Left rotation");
    drawing.bar.Finish(true);
    EXPECT_TRUE(drawing.writes.empty()) << drawing.writes.size() << " writes";
}

TEST(ProgressBar, DrawsNothingWithoutReports)
{
    Drawing drawing;
    drawing.bar.Finish(true);
    EXPECT_TRUE(drawing.writes.empty());
}

} // namespace

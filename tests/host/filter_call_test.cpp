// The one call every host of ours makes, in process: the context carries
// exactly what the host handed over, the callbacks' record and the watcher
// see every report and query, a stop sticks, and the handles the context
// holds at the end come back to the host.
#include "run/filter_call.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the fake filter below does, and what it saw of its context.
struct Script {
    int reports = 0;          // rows reported, 0 to reports - 1 of reports
    int queries = 0;          // cancel queries, after the reports
    bool replaceImage = false; // deletes the image it was given and stores a new one
    int32_t result = KEL_RESULT_DONE;
    kelFilterContext seen = {};
    std::vector<int32_t> answers;
};
Script g_script;

int32_t KEL_API ScriptedFilter(kelFilterContext *context)
{
    g_script.seen = *context;
    for (int row = 0; row < g_script.reports; ++row)
        context->progressProc(row, g_script.reports, "Working");
    for (int i = 0; i < g_script.queries; ++i)
        g_script.answers.push_back(context->cancelProc());
    if (g_script.replaceImage) {
        DeleteObject(context->image);
        context->image = CreateBitmap(3, 2, 1, 32, nullptr);
    }
    return g_script.result;
}

class RecordingWatcher : public RunWatcher {
public:
    explicit RecordingWatcher(long stopAt) : stopAt_(stopAt) {}
    void Progress(int32_t position, int32_t total, const char *text) override
    {
        reports.push_back({position, total});
        lastText = text;
    }
    bool StopRequested(long query) override
    {
        asked.push_back(query);
        return stopAt_ != 0 && query >= stopAt_;
    }

    std::vector<std::pair<int32_t, int32_t>> reports;
    std::string lastText;
    std::vector<long> asked;

private:
    long stopAt_;
};

void KEL_API IgnoreProgress(int32_t, int32_t, const char *) {}

int32_t KEL_API NeverCancel(void)
{
    return 0;
}

TEST(FilterContextFor, CarriesEveryInputAndLeavesTheHostFieldsZero)
{
    kelPoint points[2] = {{1, 2}, {3, 2}};
    TList list = {};
    kelParamBlock params = {};
    FilterInputs inputs;
    inputs.size = 200;
    inputs.image = reinterpret_cast<HBITMAP>(0x1234);
    inputs.palette = reinterpret_cast<HPALETTE>(0x5678);
    inputs.fileName = "picture.bmp";
    inputs.progress = IgnoreProgress;
    inputs.cancel = NeverCancel;
    inputs.selection = {2, points, &list};
    inputs.params = &params;

    const kelFilterContext context = FilterContextFor(inputs);
    EXPECT_EQ(context.size, 200u);
    EXPECT_EQ(context.image, inputs.image);
    EXPECT_EQ(context.palette, inputs.palette);
    EXPECT_STREQ(context.fileName, "picture.bmp");
    EXPECT_EQ(context.progressProc, inputs.progress);
    EXPECT_EQ(context.cancelProc, inputs.cancel);
    EXPECT_EQ(context.pointCount, 2u);
    EXPECT_EQ(context.points, points);
    EXPECT_EQ(context.pointList, &list);
    EXPECT_EQ(context.paramBlock, &params);
    EXPECT_EQ(context.host20, 0u);
    EXPECT_EQ(context.host64, 0u);
    for (uint32_t field : context.host28)
        EXPECT_EQ(field, 0u);
    for (uint32_t field : context.host72)
        EXPECT_EQ(field, 0u);

    const kelFilterContext empty = FilterContextFor(FilterInputs{});
    EXPECT_EQ(empty.size, sizeof(kelFilterContext));
    EXPECT_EQ(empty.points, nullptr);
    EXPECT_EQ(empty.pointList, nullptr);
    EXPECT_EQ(empty.paramBlock, nullptr);
}

TEST(FilterCall, RecordsTheReportsAndAStopThatSticks)
{
    struct Case {
        const char *name;
        int reports;
        int queries;
        long stopAt;
        std::vector<int32_t> answers;
        std::vector<long> asked; // a stop is not asked again
        bool cancelled;
        std::string where;
    };
    const Case cases[] = {
        {"no stop", 3, 2, 0, {0, 0}, {1, 2}, false, ""},
        {"a stop at the second query", 4, 4, 2, {0, 1, 1, 1}, {1, 2}, true, "at row 3 of 4"},
        {"a stop with no report", 0, 3, 1, {1, 1, 1}, {1}, true, "at cancel query 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_script = {};
        g_script.reports = c.reports;
        g_script.queries = c.queries;
        TestSection section(5, 4, 24);
        RecordingWatcher watcher(c.stopAt);
        FilterCall call(FilterPicture{BitmapObject(section.release()), {}}, {}, nullptr, nullptr, watcher);
        EXPECT_EQ(call.Run(ScriptedFilter), KEL_RESULT_DONE);
        const CallbackRecord seen = call.seen();

        EXPECT_EQ(g_script.answers, c.answers);
        EXPECT_EQ(watcher.asked, c.asked);
        EXPECT_EQ(watcher.reports.size(), size_t(c.reports));
        if (c.reports != 0) {
            EXPECT_EQ(watcher.lastText, "Working");
        }
        EXPECT_EQ(seen.reported, c.reports != 0);
        EXPECT_EQ(seen.position, c.reports == 0 ? 0 : c.reports - 1);
        EXPECT_EQ(seen.total, c.reports);
        EXPECT_EQ(seen.cancelQueries, c.queries);
        EXPECT_EQ(seen.cancelled, c.cancelled);
        if (c.cancelled) {
            EXPECT_EQ(WhereCancelled(seen), c.where);
        }
    }
}

TEST(FilterCall, HandsTheFilterTheSelectionParametersAndFileName)
{
    g_script = {};
    kelPoint points[2] = {{0, 1}, {2, 1}};
    TList list = {};
    kelParamBlock params = {};
    TestSection section(5, 4, 8);
    RecordingWatcher watcher(0);
    const HBITMAP image = section.release();
    const HPALETTE palette = CreateHalftonePalette(nullptr);
    FilterCall call(FilterPicture{BitmapObject(image), PaletteObject(palette)}, {2, points, &list}, &params, "F.BMP",
                    watcher);
    call.Run(ScriptedFilter);
    const FilterPicture back = call.TakePicture();

    EXPECT_EQ(g_script.seen.size, sizeof(kelFilterContext));
    EXPECT_EQ(g_script.seen.image, image);
    EXPECT_EQ(back.image.get(), image);
    EXPECT_EQ(g_script.seen.palette, palette);
    EXPECT_EQ(back.palette.get(), palette);
    EXPECT_EQ(g_script.seen.pointCount, 2u);
    EXPECT_EQ(g_script.seen.points, points);
    EXPECT_EQ(g_script.seen.pointList, &list);
    EXPECT_EQ(g_script.seen.paramBlock, &params);
    EXPECT_STREQ(g_script.seen.fileName, "F.BMP");
}

// The picture comes back as the context holds it at the end: a filter's
// new image, after a refusal too, and none twice.
TEST(FilterCall, TakesBackTheHandlesTheContextHolds)
{
    for (const int32_t result : {KEL_RESULT_DONE, KEL_RESULT_FAILED}) {
        SCOPED_TRACE(result);
        g_script = {};
        g_script.replaceImage = true;
        g_script.result = result;
        TestSection section(5, 4, 24);
        const HBITMAP given = section.release();
        RecordingWatcher watcher(0);
        FilterCall call(FilterPicture{BitmapObject(given), {}}, {}, nullptr, nullptr, watcher);
        EXPECT_EQ(call.Run(ScriptedFilter), result);
        const FilterPicture back = call.TakePicture();

        ASSERT_TRUE(back.image);
        EXPECT_NE(back.image.get(), given);
        BITMAP bitmap = {};
        ASSERT_EQ(GetObjectW(back.image.get(), sizeof(bitmap), &bitmap), int(sizeof(bitmap)));
        EXPECT_EQ(bitmap.bmWidth, 3);
        EXPECT_EQ(bitmap.bmHeight, 2);
        EXPECT_FALSE(call.TakePicture().image);
    }
}

} // namespace

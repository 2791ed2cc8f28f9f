// "EXMPL_VCL_TBITMAP" through the DLL: the width box, then the selected
// columns of each row of a 24-bit image painted red (blue 0, red 255, green
// kept) through the bitmap object, one report and one cancel query per row;
// the handles the host gets back, with and without a palette; and what is
// refused without a box or a changed handle.
#include "tests/support/byte_compare.h"
#include "tests/support/callback_recorder.h"
#include "tests/support/context_builder.h"
#include "tests/support/focus_window.h"
#include "tests/support/painted_columns.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_palette.h"
#include "tests/support/test_section.h"
#include "win32/gdi_object.h"
#include "win32/message_box_watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

const char kReportText[] = "Paint in Red";

int32_t RunBitmapObject(ContextBuilder &builder)
{
    return FilterById("EXMPL_VCL_TBITMAP")(builder.get());
}

// The pixel bytes of a 24-bit image in memory order, as `before` and `after`
// a run, padding (and any guard tail) included: only the blue and red bytes
// of the listed columns may differ, and they must be 0 and 255.
void ExpectOnlyPaintedRed(const std::vector<BYTE> &before, const std::vector<BYTE> &after, size_t stride, int width,
                          bool topDown, const std::vector<Columns> &rows)
{
    ASSERT_EQ(after.size(), before.size());
    const size_t height = rows.size();
    for (size_t offset = 0; offset < after.size(); ++offset) {
        const size_t memoryRow = offset / stride;
        const int byte = int(offset % stride);
        BYTE expected = before[offset];
        if (memoryRow < height && byte < 3 * width) {
            const Columns painted = rows[topDown ? memoryRow : height - 1 - memoryRow];
            const int column = byte / 3;
            if (painted.first <= column && column <= painted.last && byte % 3 != 1)
                expected = byte % 3 == 0 ? 0 : 255;
        }
        ASSERT_EQ(after[offset], expected) << "byte " << byte << " of memory row " << memoryRow;
    }
}

void ExpectOnlyPaintedRed(const TestSection &image, const std::vector<BYTE> &before, const std::vector<Columns> &rows,
                          bool topDown = false)
{
    ExpectOnlyPaintedRed(before, image.Snapshot(), image.stride(), image.width(), topDown, rows);
}

// The pixel bytes of any section, from its own description.
std::vector<BYTE> PixelsOf(HBITMAP image)
{
    GdiFlush();
    BITMAP description = {};
    GetObjectA(image, sizeof(description), &description);
    const BYTE *bits = static_cast<const BYTE *>(description.bmBits);
    return std::vector<BYTE>(bits, bits + size_t(description.bmWidthBytes) * description.bmHeight);
}

TEST(BitmapObject, ShowsTheWidthOnceOwnedByTheFocusWindow)
{
    TestSection image(640, 2, 24);
    FocusWindow window;
    MessageBoxWatcher watcher(IDOK);
    ContextBuilder builder;
    builder.Image(image.handle());

    EXPECT_EQ(RunBitmapObject(builder), KEL_RESULT_DONE);
    ASSERT_EQ(watcher.boxes().size(), 1u);
    const CaughtMessageBox &box = watcher.boxes()[0];
    EXPECT_EQ(box.text, "TBitmap Width: 640");
    EXPECT_EQ(box.title, "Width");
    EXPECT_TRUE(box.warningIcon);
    EXPECT_EQ(box.owner, window.handle());
}

// No list: every pixel of every row, whatever the array form says. Widths 1
// and 5 have padding (strides 4 and 16); it keeps the sentinel, and so does
// the guard tail after the last row.
TEST(BitmapObject, WithoutAListPaintsWholeRowsInPlace)
{
    for (int width : {1, 5, 8}) {
        SCOPED_TRACE(width);
        TestSection image(width, 3, 24);
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        MessageBoxWatcher watcher(IDOK);
        ContextBuilder builder;
        builder.Image(image.handle()).Points({{1, 0}, {1, 0}});
        const kelFilterContext copy = builder.context();

        EXPECT_EQ(RunBitmapObject(builder), KEL_RESULT_DONE);
        ExpectOnlyPaintedRed(image, before, AllRows(3, {0, width - 1}));
        EXPECT_TRUE(SameContext(builder.context(), copy)) << "a context field changed";
        EXPECT_TRUE(IsLiveGdiObject(image.handle()));
    }
}

struct SelectionCase {
    const char *name;
    std::vector<kelPoint> list;
    std::vector<Columns> painted; // per picture row of an 8 x 3 image
};

// Spans are clipped to the row at both ends; nothing else is written.
TEST(BitmapObject, PaintsTheListedSpansClippedToTheRow)
{
    const SelectionCase cases[] = {
        {"an empty list paints nothing", {}, AllRows(3, kNone)},
        {"x 2 and 5 in row 0", {{2, 0}, {5, 0}}, {{2, 5}, kNone, kNone}},
        {"-4 to 3 paints 0 to 3", {{-4, 1}, {3, 1}}, {kNone, {0, 3}, kNone}},
        {"width - 2 to width + 10 paints the last two", {{6, 2}, {18, 2}}, {kNone, kNone, {6, 7}}},
        {"9 to 4 paints nothing", {{9, 0}, {4, 0}}, AllRows(3, kNone)},
        {"5 to 2 paints nothing", {{5, 1}, {2, 1}}, AllRows(3, kNone)},
        {"-9 to -2 paints nothing", {{-9, 0}, {-2, 0}}, AllRows(3, kNone)},
        {"8 to 12 paints nothing", {{8, 0}, {12, 0}}, AllRows(3, kNone)},
        {"-3 to 20 paints the whole row", {{-3, 1}, {20, 1}}, {kNone, {0, 7}, kNone}},
        {"rows in any order", {{4, 2}, {4, 2}, {0, 0}, {1, 0}}, {{0, 1}, kNone, {4, 4}}},
        {"rows outside the picture", {{0, -1}, {7, -1}, {0, 3}, {7, 3}}, AllRows(3, kNone)},
    };
    for (const SelectionCase &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(8, 3, 24);
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        MessageBoxWatcher watcher(IDOK);
        CallbackRecorder recorder;
        ContextBuilder builder;
        builder.Image(image.handle()).Callbacks().List(test.list);

        EXPECT_EQ(RunBitmapObject(builder), KEL_RESULT_DONE);
        ExpectOnlyPaintedRed(image, before, test.painted);
        EXPECT_EQ(recorder.Sequence(), ExpectedRowSequence(3, kReportText));
        EXPECT_EQ(watcher.boxes().size(), 1u);
        EXPECT_EQ(builder.context().image, image.handle());
        EXPECT_EQ(builder.context().palette, nullptr);
    }
}

// The painting of the fast kernels and the forward-reading list cursor,
// against the plain rule: per row, the first run of that row's points in
// the list (searched from its first item), clipped to the row. Lists in
// rising row order (the cursor's case) and shuffled with second runs (the
// search's), on widths on both sides of the 16-pixel blocks.
TEST(BitmapObject, RandomListsPaintWhatTheFirstRunOfEachRowSelects)
{
    std::mt19937 random(36);
    for (int width : {1, 15, 16, 17, 53}) {
        for (bool shuffled : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + " wide, " + (shuffled ? "shuffled" : "rising") + " list");
            const int height = 23;
            std::vector<std::vector<kelPoint>> runs;
            for (int row = -1; row <= height; ++row) {
                if (random() % 4 == 0)
                    continue;
                std::vector<kelPoint> run;
                for (int k = 0, length = 1 + random() % 3; k < length; ++k)
                    run.push_back({int32_t(random() % (width + 8)) - 4, row});
                runs.push_back(run);
                if (shuffled && random() % 3 == 0)
                    runs.push_back({{int32_t(random() % width), row}});
            }
            if (shuffled)
                std::shuffle(runs.begin(), runs.end(), random);
            std::vector<kelPoint> list;
            for (const auto &run : runs)
                list.insert(list.end(), run.begin(), run.end());

            std::vector<Columns> painted = AllRows(height, kNone);
            for (int row = 0; row < height; ++row) {
                size_t index = 0;
                while (index < list.size() && list[index].y != row)
                    ++index;
                if (index == list.size())
                    continue;
                const int first = list[index].x;
                int last = first;
                for (; index < list.size() && list[index].y == row; ++index)
                    last = list[index].x;
                painted[row] = {std::max(first, 0), std::min(last, width - 1)};
            }

            TestSection image(width, height, 24);
            FillDistinct(image);
            const std::vector<BYTE> before = image.Snapshot();
            MessageBoxWatcher watcher(IDOK);
            ContextBuilder builder;
            builder.Image(image.handle()).List(list);
            ASSERT_EQ(RunBitmapObject(builder), KEL_RESULT_DONE);
            ExpectOnlyPaintedRed(image, before, painted);
        }
    }
}

// Row 0 of the selection is the top of the picture: the last row in memory
// of a bottom-up section, the first of a top-down one.
TEST(BitmapObject, SelectionRowZeroIsTheTopPictureRow)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        TestSection image(8, 3, 24, {}, topDown);
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        MessageBoxWatcher watcher(IDOK);
        ContextBuilder builder;
        builder.Image(image.handle()).List({{2, 0}, {5, 0}});

        EXPECT_EQ(RunBitmapObject(builder), KEL_RESULT_DONE);
        ExpectOnlyPaintedRed(image, before, {{2, 5}, kNone, kNone}, topDown);
        const BYTE *painted = image.memoryRow(topDown ? 0 : 2);
        EXPECT_EQ(ReadBgr(painted + 3 * 2), (Bgr{0, BYTE(20 + 2), 255}));
    }
}

// The first `count` report-and-query pairs of a run over `total` rows.
std::string FirstReports(int count, int total)
{
    std::string line;
    for (int row = 0; row < count; ++row)
        line += (row ? " P" : "P") + std::to_string(row) + "/" + std::to_string(total) + ":" + kReportText + " C";
    return line;
}

// Any nonzero answer stops before the row of that query, with result 1; the
// handles are back in the context as they came.
TEST(BitmapObject, StopsOnAnyNonzeroCancelAnswer)
{
    const struct {
        const char *name;
        int32_t answer;
        int fromQuery;
        int rowsPainted;
        int32_t result;
    } cases[] = {
        {"2 at the first query", 2, 1, 0, KEL_RESULT_FAILED},
        {"1 at the first query", 1, 1, 0, KEL_RESULT_FAILED},
        {"-1 at the second query", -1, 2, 1, KEL_RESULT_FAILED},
        {"1 at the last query", 1, 3, 2, KEL_RESULT_FAILED},
        {"always 0", 0, 1, 3, KEL_RESULT_DONE},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(5, 3, 24);
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        MessageBoxWatcher watcher(IDOK);
        CallbackRecorder recorder;
        recorder.AnswerCancel(test.answer, test.fromQuery);
        ContextBuilder builder;
        builder.Image(image.handle()).Callbacks();

        EXPECT_EQ(RunBitmapObject(builder), test.result);
        EXPECT_EQ(recorder.Sequence(), FirstReports(test.rowsPainted < 3 ? test.rowsPainted + 1 : 3, 3));
        std::vector<Columns> painted = AllRows(3, kNone);
        for (int row = 0; row < test.rowsPainted; ++row)
            painted[row] = {0, 4};
        ExpectOnlyPaintedRed(image, before, painted);
        EXPECT_EQ(builder.context().image, image.handle());
        EXPECT_EQ(builder.context().palette, nullptr);
        EXPECT_TRUE(IsLiveGdiObject(image.handle()));
    }
}

// With a palette the object paints a copy: the host gets back the same
// palette and a new image handle; the image handle it gave is gone, and the
// memory that image had is not painted. Also when a cancel answer stops it.
TEST(BitmapObject, WithAPaletteHandsBackAPaintedCopy)
{
    const struct {
        const char *name;
        int cancelAtQuery; // 0: never
        int32_t result;
        std::vector<Columns> painted;
    } cases[] = {
        {"to the end", 0, KEL_RESULT_DONE, {{2, 5}, {0, 7}, {0, 7}}},
        {"cancelled at the second row", 2, KEL_RESULT_FAILED, {{2, 5}, kNone, kNone}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(8, 3, 24);
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        const std::vector<BYTE> beforePixels = PixelsOf(image.handle());
        PaletteObject palette = MakeTestPalette(DistinctColors(16));
        MessageBoxWatcher watcher(IDOK);
        CallbackRecorder recorder;
        if (test.cancelAtQuery != 0)
            recorder.AnswerCancel(1, test.cancelAtQuery);
        ContextBuilder builder;
        const HBITMAP original = image.release(); // the filter's to delete
        builder.Image(original).Palette(palette.get()).Callbacks();
        builder.List({{2, 0}, {5, 0}, {0, 1}, {7, 1}, {-1, 2}, {8, 2}});

        EXPECT_EQ(RunBitmapObject(builder), test.result);
        BitmapObject returned(builder.context().image);
        EXPECT_EQ(builder.context().palette, palette.get());
        EXPECT_TRUE(IsLiveGdiObject(palette.get()));
        EXPECT_NE(returned.get(), original);
        EXPECT_FALSE(IsLiveGdiObject(original));
        ASSERT_TRUE(IsLiveGdiObject(returned.get()));
        const BITMAPINFOHEADER header = SectionHeader(returned.get());
        EXPECT_EQ(header.biWidth, 8);
        EXPECT_EQ(header.biHeight, 3);
        EXPECT_EQ(header.biBitCount, 24);
        ExpectOnlyPaintedRed(beforePixels, PixelsOf(returned.get()), image.stride(), 8, false, test.painted);
        EXPECT_EQ(image.Snapshot(), before) << "the host's old image was painted";
    }
}

// A null palette: the same handles come back and the pixels are painted in place.
TEST(BitmapObject, WithoutAPaletteHandsBackTheSameHandles)
{
    TestSection image(4, 2, 24);
    FillDistinct(image);
    const std::vector<BYTE> before = image.Snapshot();
    MessageBoxWatcher watcher(IDOK);
    ContextBuilder builder;
    builder.Image(image.handle()).Palette(nullptr);

    EXPECT_EQ(RunBitmapObject(builder), KEL_RESULT_DONE);
    EXPECT_EQ(builder.context().image, image.handle());
    EXPECT_EQ(builder.context().palette, nullptr);
    ExpectOnlyPaintedRed(image, before, AllRows(2, {0, 3}));
}

// Only 24-bit images are painted. Every other depth (and no image at all) is
// refused with 1 before the box: no callback, and the context's handles and
// pixels stay as they came, a palette included.
TEST(BitmapObject, RefusesImagesThatAreNot24BitsUntouched)
{
    for (int bits : {0, 1, 4, 8, 16, 32}) {
        SCOPED_TRACE(bits == 0 ? std::string("no image") : std::to_string(bits) + " bits");
        std::unique_ptr<TestSection> image;
        if (bits != 0)
            image = std::make_unique<TestSection>(7, 3, bits, bits <= 8 ? GreyRamp(1 << bits) : std::vector<RGBQUAD>());
        const std::vector<BYTE> before = image ? image->Snapshot() : std::vector<BYTE>();
        PaletteObject palette = MakeTestPalette(DistinctColors(bits == 1 ? 2 : 16));
        MessageBoxWatcher watcher(IDOK);
        CallbackRecorder recorder;
        ContextBuilder builder;
        builder.Image(image ? image->handle() : nullptr).Palette(palette.get()).Callbacks();
        const kelFilterContext copy = builder.context();

        EXPECT_EQ(RunBitmapObject(builder), KEL_RESULT_FAILED);
        EXPECT_TRUE(SameContext(builder.context(), copy)) << "a context field changed";
        EXPECT_TRUE(watcher.boxes().empty());
        EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
        EXPECT_TRUE(IsLiveGdiObject(palette.get()));
        if (image) {
            EXPECT_TRUE(IsLiveGdiObject(image->handle()));
            EXPECT_EQ(image->Snapshot(), before);
        }
    }
}

// When the object cannot be made, the result is 1 before the box and the
// context keeps its handles, none of them deleted.
TEST(BitmapObject, NoObjectNoBoxAndTheHandlesStay)
{
    enum Obstacle { DeviceBitmap, BitmapForPalette, ImageSelectedElsewhere };
    const struct {
        const char *name;
        Obstacle obstacle;
    } cases[] = {
        {"a device-dependent 24-bit bitmap", DeviceBitmap},
        {"a bitmap handle for the palette", BitmapForPalette},
        {"an image selected into a device context", ImageSelectedElsewhere},
    };
    BitmapObject deviceBitmap(CreateBitmap(4, 3, 1, 24, nullptr));
    BitmapObject notAPalette(CreateBitmap(2, 2, 1, 1, nullptr));
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(5, 3, 24);
        FillDistinct(image);
        const std::vector<BYTE> before = image.Snapshot();
        MessageBoxWatcher watcher(IDOK);
        CallbackRecorder recorder;
        ContextBuilder builder;
        builder.Image(test.obstacle == DeviceBitmap ? deviceBitmap.get() : image.handle()).Callbacks();
        if (test.obstacle == BitmapForPalette)
            builder.Palette(reinterpret_cast<HPALETTE>(notAPalette.get()));
        const kelFilterContext copy = builder.context();
        {
            MemoryDC dc;
            std::unique_ptr<ObjectSelection> elsewhere;
            if (test.obstacle == ImageSelectedElsewhere)
                elsewhere = std::make_unique<ObjectSelection>(dc.get(), image.handle());
            EXPECT_EQ(RunBitmapObject(builder), KEL_RESULT_FAILED);
        }
        EXPECT_TRUE(SameContext(builder.context(), copy)) << "a context field changed";
        EXPECT_TRUE(watcher.boxes().empty());
        EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
        EXPECT_TRUE(IsLiveGdiObject(builder.context().image));
        EXPECT_EQ(image.Snapshot(), before);
    }
    EXPECT_TRUE(IsLiveGdiObject(deviceBitmap.get()));
    EXPECT_TRUE(IsLiveGdiObject(notAPalette.get()));
}

// The runtime makes no image without rows; its stand-in is not a 24-bit
// image: refused with 1, before the box, the handle left in the context.
TEST(BitmapObject, NoImageOfZeroRowsExistsAndItsStandInIsRefused)
{
    BitmapObject stock = ZeroRowStandIn(24);

    MessageBoxWatcher watcher(IDOK);
    CallbackRecorder recorder;
    ContextBuilder builder;
    builder.Image(stock.get()).Callbacks();
    EXPECT_EQ(RunBitmapObject(builder), KEL_RESULT_FAILED);
    EXPECT_TRUE(watcher.boxes().empty());
    EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
    EXPECT_EQ(builder.context().image, stock.get());
}

} // namespace

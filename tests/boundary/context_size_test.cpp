// The context sizes every filter accepts and refuses, over all of them as
// the plug-in lists them: a context smaller than 124 bytes is refused before
// anything else is read (no callback, no box, no handle or pixel touched);
// 124 bytes and more run the filter alike, and it writes nothing past the
// 124 it knows.
#include "tests/support/byte_compare.h"
#include "tests/support/callback_recorder.h"
#include "tests/support/context_builder.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_palette.h"
#include "tests/support/test_section.h"
#include "win32/gdi_object.h"
#include "win32/message_box_watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A context as a host may build it: larger than the interface's part, with
// bytes of the host's own after it.
struct LargerContext {
    kelFilterContext context;
    BYTE extra[76];
};
constexpr BYTE kExtraMarker = 0x5A;

TEST(ContextSize, EveryFilterRefusesContextsBelow124BytesAndTouchesNothing)
{
    for (uint32_t i = 0; i < Plugin().filterCount(); ++i) {
        const kelFilterHeader &filter = Plugin().filterHeader(i);
        for (uint32_t size : {0u, 1u, 123u}) {
            for (int bits : {8, 24}) {
                SCOPED_TRACE(std::string(filter.id) + ", size " + std::to_string(size) + ", " +
                             std::to_string(bits) + " bits");
                TestSection image(5, 3, bits, bits == 8 ? GreyRamp(256) : std::vector<RGBQUAD>());
                const PaletteObject palette = MakeTestPalette(GreyRamp(256));
                const std::vector<BYTE> before = image.Snapshot();
                CallbackRecorder recorder;
                recorder.AnswerCancel(1);
                MessageBoxWatcher watcher(IDOK);
                ContextBuilder builder;
                builder.Size(size).Image(image.handle()).Palette(palette.get()).FileName("x.bmp").Callbacks().Points(
                    {{1, 0}, {3, 0}});
                const kelFilterContext copy = builder.context();

                EXPECT_EQ(filter.filterProc(builder.get()), KEL_RESULT_FAILED);
                EXPECT_TRUE(SameContext(builder.context(), copy)) << "a context field was written";
                EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
                EXPECT_TRUE(watcher.boxes().empty());
                EXPECT_TRUE(IsLiveGdiObject(image.handle()));
                EXPECT_TRUE(IsLiveGdiObject(palette.get()));
                EXPECT_EQ(image.Snapshot(), before);
            }
        }
    }
}

// What one run of a filter left for the host to see.
struct RunOutcome {
    int32_t result = 0;
    std::vector<std::string> boxTitles;
    bool replaced = false;
    std::vector<BYTE> pixels; // of the host's image, when it was not replaced
    bool extraKept = false;   // the host's bytes after the context are as they were
};

RunOutcome RunWithContextSize(kelFilterProc filter, int bits, uint32_t size)
{
    TestSection image(5, 3, bits, bits == 8 ? GreyRamp(256) : std::vector<RGBQUAD>());
    MessageBoxWatcher watcher(IDOK);
    ContextBuilder builder;
    builder.Image(image.handle()).FileName("x.bmp");
    LargerContext larger;
    std::fill(std::begin(larger.extra), std::end(larger.extra), kExtraMarker);
    larger.context = builder.context();
    larger.context.size = size;

    RunOutcome outcome;
    outcome.result = filter(&larger.context);
    // Whatever the filter put in the context is the host's now.
    outcome.replaced = larger.context.image != image.handle();
    if (outcome.replaced)
        image.release();
    const BitmapObject result(outcome.replaced ? larger.context.image : nullptr);
    const PaletteObject palette(larger.context.palette);
    if (!outcome.replaced)
        outcome.pixels = image.Snapshot();
    for (const auto &box : watcher.boxes())
        outcome.boxTitles.push_back(box.title);
    outcome.extraKept = std::all_of(std::begin(larger.extra), std::end(larger.extra),
                                    [](BYTE b) { return b == kExtraMarker; });
    return outcome;
}

// Every filter, whatever it does, does the same with a larger context as
// with one of 124 bytes, on a picture of either depth the examples work on,
// and writes nothing past the 124 bytes it knows.
TEST(ContextSize, EveryFilterRunsWithContextsOf124BytesAndMoreAlike)
{
    for (uint32_t i = 0; i < Plugin().filterCount(); ++i) {
        const kelFilterHeader &filter = Plugin().filterHeader(i);
        bool doneAtSomeDepth = false;
        for (int bits : {8, 24}) {
            const RunOutcome at124 = RunWithContextSize(filter.filterProc, bits, 124);
            doneAtSomeDepth = doneAtSomeDepth || at124.result == KEL_RESULT_DONE;
            EXPECT_TRUE(at124.extraKept) << filter.id << " at " << bits << " bits wrote past the context";
            for (uint32_t size : {125u, uint32_t(sizeof(LargerContext))}) {
                SCOPED_TRACE(std::string(filter.id) + ", " + std::to_string(bits) + " bits, size " +
                             std::to_string(size));
                const RunOutcome larger = RunWithContextSize(filter.filterProc, bits, size);
                EXPECT_EQ(larger.result, at124.result);
                EXPECT_EQ(larger.boxTitles, at124.boxTitles);
                EXPECT_EQ(larger.replaced, at124.replaced);
                EXPECT_EQ(larger.pixels, at124.pixels);
                EXPECT_TRUE(larger.extraKept) << "written past the context";
            }
        }
        EXPECT_TRUE(doneAtSomeDepth) << filter.id << " refused a 124-byte context at every depth";
    }
}

} // namespace

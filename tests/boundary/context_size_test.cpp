// The context sizes every filter accepts and refuses, in one table over all
// of them: a context smaller than 124 bytes is refused before anything else
// is read (no callback, no box, no handle or pixel touched); 124 bytes and
// more run the filter, which writes nothing past the 124 it knows.
#include "byte_compare.h"
#include "callback_recorder.h"
#include "context_builder.h"
#include "gdi_object.h"
#include "message_box_watcher.h"
#include "plugin_under_test.h"
#include "test_palette.h"
#include "test_section.h"

#include <gtest/gtest.h>

#include <string>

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

// Each filter on a picture it works on, so that a run shows: its pixels
// change, its image is replaced, or the filter's box comes up.
struct AcceptCase {
    const char *id;
    int bits;
    const char *boxTitle; // null: no box
};

const AcceptCase kAcceptCases[] = {
    {"EXMPL_RAINT_RED", 24, nullptr},
    {"EXMPL_RAINT_COLOR", 8, nullptr},
    {"EXMPL_NEW_PAL_IMG", 24, "File Name"},
    {"EXMPL_CREATE_CNTRL", 24, "Index"},
    {"EXMPL_ROT_90_DEG", 24, nullptr},
    {"EXMPL_VCL_TBITMAP", 24, "Width"},
};

TEST(ContextSize, EveryFilterRunsWithContextsOf124BytesAndMore)
{
    ASSERT_EQ(std::size(kAcceptCases), Plugin().filterCount()) << "a filter without a row here";
    for (const AcceptCase &c : kAcceptCases) {
        for (uint32_t size : {124u, 125u, uint32_t(sizeof(LargerContext))}) {
            SCOPED_TRACE(std::string(c.id) + ", size " + std::to_string(size));
            TestSection image(5, 3, c.bits, c.bits == 8 ? GreyRamp(256) : std::vector<RGBQUAD>());
            const std::vector<BYTE> before = image.Snapshot();
            MessageBoxWatcher watcher(IDOK);
            ContextBuilder builder;
            builder.Image(image.handle()).FileName("x.bmp");
            LargerContext larger;
            std::fill(std::begin(larger.extra), std::end(larger.extra), kExtraMarker);
            larger.context = builder.context();
            larger.context.size = size;

            EXPECT_EQ(FilterById(c.id)(&larger.context), KEL_RESULT_DONE);
            // Whatever the filter put in the context is the host's now.
            const bool replaced = larger.context.image != image.handle();
            if (replaced)
                image.release();
            const BitmapObject result(replaced ? larger.context.image : nullptr);
            const PaletteObject palette(larger.context.palette);

            const bool pixelsChanged = !replaced && image.Snapshot() != before;
            EXPECT_TRUE(replaced || pixelsChanged || c.boxTitle != nullptr) << "the filter did not run";
            ASSERT_EQ(watcher.boxes().size(), c.boxTitle != nullptr ? 1u : 0u);
            if (c.boxTitle != nullptr) {
                EXPECT_EQ(watcher.boxes()[0].title, c.boxTitle);
            }
            const std::vector<BYTE> extra(larger.extra, larger.extra + sizeof(larger.extra));
            EXPECT_EQ(extra, std::vector<BYTE>(sizeof(larger.extra), kExtraMarker)) << "written past the context";
        }
    }
}

} // namespace

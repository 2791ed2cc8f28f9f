// A context smaller than 124 bytes is refused by every filter before it
// reads anything else: no callback, no box, no handle or pixel touched.
#include "callback_recorder.h"
#include "context_builder.h"
#include "message_box_watcher.h"
#include "plugin_under_test.h"
#include "test_section.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a 256-entry grey palette, entry k being (k, k, k). The caller owns the handle and must
// delete it.
HPALETTE MakeGreyPalette()
{
    // LOGPALETTE ends in an array declared with one entry, so the real size has to be allocated by
    // hand; its own entry makes this one more than the 256 used.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto *palette = reinterpret_cast<LOGPALETTE *>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    for (int k = 0; k < 256; ++k)
        palette->palPalEntry[k] = {BYTE(k), BYTE(k), BYTE(k), 0};
    return CreatePalette(palette);
}

TEST(ShortContext, EveryFilterRefusesSize123AndTouchesNothing)
{
    for (uint32_t i = 0; i < Plugin().filterCount(); ++i) {
        const kelFilterHeader &filter = Plugin().filterHeader(i);
        SCOPED_TRACE(filter.id);
        // One depth with a colour table and one without.
        for (int bits : {8, 24}) {
            SCOPED_TRACE(bits);
            TestSection image(5, 3, bits, bits == 8 ? GreyRamp(256) : std::vector<RGBQUAD>());
            HPALETTE palette = MakeGreyPalette();
            const std::vector<BYTE> before = image.Snapshot();
            CallbackRecorder recorder;
            recorder.AnswerCancel(1);
            MessageBoxWatcher watcher(IDOK);
            ContextBuilder builder;
            // Everything but the size is filled in, so a filter that read on would find an image,
            // a palette, callbacks and points to act on.
            builder.Size(123).Image(image.handle()).Palette(palette).FileName("x.bmp").Callbacks().Points(
                {{1, 0}, {3, 0}});
            // Taken after the last builder call, so a difference found below can only come from
            // the filter.
            const kelFilterContext copy = builder.context();

            EXPECT_EQ(filter.filterProc(builder.get()), KEL_RESULT_FAILED);
            EXPECT_EQ(std::memcmp(&copy, builder.get(), sizeof(copy)), 0) << "a context field was written";
            EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
            EXPECT_TRUE(watcher.boxes().empty());
            EXPECT_TRUE(IsLiveGdiObject(image.handle()));
            EXPECT_TRUE(IsLiveGdiObject(palette));
            EXPECT_EQ(image.Snapshot(), before);
            // Deleted only after the liveness check; each pass makes a new one.
            DeleteObject(palette);
        }
    }
}

} // namespace

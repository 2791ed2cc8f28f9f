// "EXMPL_NEW_PAL_IMG" through the DLL: the file-name box, then the host's
// image and palette replaced by a 256 x 256 ramp of blue and its palette; and
// when no new image can be made, the host's own handles kept in place.
#include "tests/support/byte_compare.h"
#include "tests/support/callback_recorder.h"
#include "tests/support/context_builder.h"
#include "tests/support/exhaustion.h"
#include "tests/support/focus_window.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_palette.h"
#include "tests/support/test_section.h"
#include "win32/gdi_object.h"
#include "win32/message_box_watcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Each test runs the filter on a context it has built, then checks the message box that came up
// and the handles left in the context. After a successful run, Returned takes over the context's
// image and palette so that they are freed with the test, and the two ExpectBlueRamp helpers check
// their contents. A MessageBoxWatcher has to exist before the run, because it answers the box the
// filter waits on. The last test covers failure, where the context must come back unchanged and
// the test still owns what it passed in.
int32_t RunNewImage(ContextBuilder &builder)
{
    return FilterById("EXMPL_NEW_PAL_IMG")(builder.get());
}

// What the context holds after a run belongs to the test, as it would to a host.
struct Returned {
    // Build this once per run and only after it: it takes ownership of whatever handles the
    // context holds at that moment, and a second one on the same context would own them too.
    explicit Returned(const kelFilterContext &context) : image(context.image), palette(context.palette) {}
    BitmapObject image;
    PaletteObject palette;
};

void ExpectBlueRampImage(HBITMAP image)
{
    // GDI may batch drawing calls, so they are flushed before the pixel memory is read directly.
    GdiFlush();
    DIBSECTION section = {};
    // GetObject fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
    // returns the smaller size of BITMAP, so this also checks the kind of bitmap.
    ASSERT_EQ(GetObjectA(image, sizeof(section), &section), int(sizeof(section)));
    EXPECT_EQ(section.dsBmih.biWidth, 256);
    EXPECT_EQ(section.dsBmih.biHeight, 256) << "bottom-up";
    EXPECT_EQ(section.dsBmih.biBitCount, 8);
    // 256 rows of 256 one-byte pixels; the width is already a multiple of four, so no row has
    // padding.
    EXPECT_EQ(section.dsBmih.biSizeImage, 65536u);
    // This stops the test on failure because the loop below steps by 256 bytes per row and would
    // read the wrong places with another stride.
    ASSERT_EQ(section.dsBm.bmWidthBytes, 256);
    const BYTE *pixels = static_cast<const BYTE *>(section.dsBm.bmBits);
    ASSERT_NE(pixels, nullptr);
    // Memory row r is index r throughout: black at the bottom, full blue at the top.
    for (int row = 0; row < 256; ++row)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(pixels[row * 256 + x], row) << "pixel " << x << " of memory row " << row;

    // The pixels are only indices, so the picture is a blue ramp only if entry k of the color
    // table is blue k as well.
    const std::vector<RGBQUAD> table = ColorTableOf(image);
    const std::vector<RGBQUAD> ramp = BlueRamp(256);
    EXPECT_TRUE(SameColors(table, ramp));
}

void ExpectBlueRampPalette(HPALETTE palette)
{
    std::vector<PALETTEENTRY> ramp;
    for (int k = 0; k < 256; ++k)
        ramp.push_back({0, 0, BYTE(k), PC_NOCOLLAPSE});
    EXPECT_TRUE(SamePaletteEntries(PaletteEntriesOf(palette), ramp));
}

TEST(NewPalettedImage, ShowsTheNameThenReplacesImageAndPalette)
{
    // Size and depth both differ from the expected 256 x 256 at 8 bits, so an image left in place
    // cannot pass for the new one.
    TestSection image(5, 3, 24);
    const PaletteObject palette = MakeTestPalette(GreyRamp(256));
    FocusWindow window;
    MessageBoxWatcher watcher(IDOK);
    CallbackRecorder recorder;
    recorder.AnswerCancel(1);
    ContextBuilder builder;
    // The image is released to the context because a successful run deletes it.
    builder.Image(image.release()).Palette(palette.get()).FileName("C:\\images\\photo.bmp").Callbacks().Points(
        {{0, 0}, {4, 0}});
    const kelFilterContext before = builder.context();

    ASSERT_EQ(RunNewImage(builder), KEL_RESULT_DONE);
    const Returned returned(builder.context());
    ASSERT_EQ(watcher.boxes().size(), 1u);
    const CaughtMessageBox &box = watcher.boxes()[0];
    EXPECT_EQ(box.title, "File Name");
    EXPECT_EQ(box.text, "C:\\images\\photo.bmp");
    EXPECT_TRUE(box.warningIcon);
    EXPECT_EQ(box.owner, window.handle());
    EXPECT_TRUE(recorder.events().empty()) << "the filter never reports: " << recorder.Sequence();

    EXPECT_FALSE(IsLiveGdiObject(before.image)) << "the old image still names an object";
    EXPECT_FALSE(IsLiveGdiObject(before.palette)) << "the old palette still names an object";
    ExpectBlueRampImage(returned.image.get());
    ExpectBlueRampPalette(returned.palette.get());
    // Starting from the copy taken before the run and exchanging just the two handles makes a
    // change to any other field show up.
    kelFilterContext expected = before;
    expected.image = returned.image.get();
    expected.palette = returned.palette.get();
    EXPECT_TRUE(SameContext(builder.context(), expected)) << "another field was written";
}

TEST(NewPalettedImage, MakesBothWhenTheContextHoldsNeither)
{
    MessageBoxWatcher watcher(IDOK);
    ContextBuilder builder;
    builder.FileName("none.bmp");

    ASSERT_EQ(RunNewImage(builder), KEL_RESULT_DONE);
    const Returned returned(builder.context());
    EXPECT_EQ(watcher.boxes().size(), 1u);
    ExpectBlueRampImage(returned.image.get());
    ExpectBlueRampPalette(returned.palette.get());
}

TEST(NewPalettedImage, ShowsTheFileNameAsItStandsCutTo1023Characters)
{
    // Running digits rather than one repeated character make a shifted or skipped part visible;
    // the 1023-character cut ends in "2", the digit at index 1022.
    std::string numbered;
    for (int i = 0; numbered.size() < 5000; ++i)
        numbered += std::to_string(i % 10);
    const struct {
        const char *name;
        std::string fileName;
        std::string shown;
    } cases[] = {
        {"percent directives", "C:\\%s%n%d%x\\%p.bmp", "C:\\%s%n%d%x\\%p.bmp"},
        {"a lone percent", "100%", "100%"},
        {"empty", "", ""},
        {"1023 characters", numbered.substr(0, 1023), numbered.substr(0, 1023)},
        {"1024 characters", numbered.substr(0, 1024), numbered.substr(0, 1023)},
        {"5000 characters", numbered, numbered.substr(0, 1023)},
    };
    DropFocus();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new watcher for each case keeps the count of boxes at one per run.
        MessageBoxWatcher watcher(IDOK);
        ContextBuilder builder;
        builder.FileName(c.fileName.c_str());

        EXPECT_EQ(RunNewImage(builder), KEL_RESULT_DONE);
        const Returned returned(builder.context());
        ASSERT_EQ(watcher.boxes().size(), 1u);
        EXPECT_EQ(watcher.boxes()[0].text, c.shown);
        EXPECT_EQ(watcher.boxes()[0].title, "File Name");
    }
}

TEST(NewPalettedImage, SaysSoWhenThereIsNoFileName)
{
    MessageBoxWatcher watcher(IDOK);
    ContextBuilder builder;
    // Null is not the same as the empty name tested above, which gives a box with empty text.
    builder.FileName(nullptr);

    EXPECT_EQ(RunNewImage(builder), KEL_RESULT_DONE);
    const Returned returned(builder.context());
    ASSERT_EQ(watcher.boxes().size(), 1u);
    EXPECT_EQ(watcher.boxes()[0].text, "(the image has no file name)");
}

// The new image is made after the box is answered; taking the whole address
// space away while the box is up makes its pixel memory fail for real. The
// palette still comes out of the heap, so it is made, and must be released.
TEST(NewPalettedImage, KeepsTheHostsHandlesWhenTheNewImageCannotBeMade)
{
    TestSection image(5, 3, 24);
    // A row of 5 pixels takes 15 bytes, padded to 16, so the three rows hold 48 bytes with the
    // distinct values 0 to 47, padding included.
    for (size_t b = 0; b < image.imageBytes(); ++b)
        image.memoryRow(0)[b] = BYTE(b);
    const std::vector<BYTE> pixelsBefore = image.Snapshot();
    const PaletteObject palette = MakeTestPalette(GreyRamp(256));
    {
        // A first run lets the system settle whatever it keeps for message boxes.
        MessageBoxWatcher watcher(IDOK);
        ContextBuilder warmUp;
        RunNewImage(warmUp);
        // Frees the warm-up's image and palette before the handles are counted.
        const Returned returned(warmUp.context());
    }
    // Counted after the test's own image and palette exist, so that only the second run can change
    // the number.
    const size_t freeHandlesBefore = FreeGdiHandleCount();

    std::unique_ptr<AddressSpaceHog> hog;
    // The callback stores into hog by reference, so hog is declared first and outlives the
    // watcher.
    MessageBoxWatcher watcher(IDOK, [&hog](const CaughtMessageBox &) { hog = std::make_unique<AddressSpaceHog>(); });
    ContextBuilder builder;
    builder.Image(image.handle()).Palette(palette.get()).FileName("x.bmp");
    const kelFilterContext before = builder.context();
    const int32_t result = RunNewImage(builder);
    // Noted before the reset, which clears the pointer.
    const bool wasShort = hog != nullptr;
    // The address space is given back before the checks, since snapshots and failure messages need
    // memory themselves.
    hog.reset();

    ASSERT_TRUE(wasShort) << "the box was never shown";
    EXPECT_EQ(result, KEL_RESULT_FAILED);
    EXPECT_TRUE(SameContext(builder.context(), before)) << "the host's handles are not in place";
    EXPECT_TRUE(IsLiveGdiObject(image.handle())) << "the host's image was deleted";
    EXPECT_TRUE(IsLiveGdiObject(palette.get())) << "the host's palette was deleted";
    EXPECT_EQ(image.Snapshot(), pixelsBefore);
    EXPECT_EQ(PaletteEntriesOf(palette.get()).size(), 256u);
    EXPECT_EQ(FreeGdiHandleCount(), freeHandlesBefore) << "the filter kept a GDI object it made";
}

} // namespace

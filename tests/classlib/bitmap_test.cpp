// The bitmap object on its own: which handles it owns and deletes, checked
// against the runtime's own handle table; where ScanLine points for both row
// orders; the copy it makes when it takes a palette; and what it refuses.
#include "classlib/bitmap.h"
#include "tests/support/test_palette.h"
#include "tests/support/test_section.h"
#include "win32/gdi_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// Drives TBitmap with GDI handles made by the test helpers and then asks whether each handle is
// still live, who holds it and what the pixels contain. A handle has one owner at a time: once the
// bitmap has accepted it, the test must either release its own wrapper or take the handle back
// with ReleaseHandle before the wrapper is destroyed, or it would be deleted twice. Most pixel
// checks mark the rows first, take a snapshot or read the marks back, and so tell picture order
// from memory order.
std::vector<RGBQUAD> TableFor(int bits)
{
    // A paletted image needs one entry per pixel value: 2 at 1 bit, 16 at 4 bits, 256 at 8 bits.
    // Deeper images get an empty table.
    return bits <= 8 ? GreyRamp(1 << bits) : std::vector<RGBQUAD>();
}

// Every byte of every row (padding included) says which picture row it is in.
void MarkRows(TestSection &image)
{
    // Row 2 is filled with 0x12, for example. Starting at 0x10 keeps row 0 distinct from zeroed
    // memory.
    for (int row = 0; row < image.height(); ++row)
        std::memset(image.pictureRow(row), 0x10 + row, image.stride());
}

BITMAP Describe(HBITMAP image)
{
    // Zeroed first, so that a failed GetObjectA gives a null bmBits and zero sizes instead of
    // stack contents.
    BITMAP description = {};
    GetObjectA(image, sizeof(description), &description);
    return description;
}

TEST(TBitmapOwnership, AnEmptyObjectHasNoImageAndNoRows)
{
    TBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.Handle(), nullptr);
    EXPECT_EQ(bitmap.Palette(), nullptr);
    EXPECT_THROW(bitmap.ScanLine(0), BitmapError);
    // Releasing from an empty object gives null and does not throw, unlike asking it for a row.
    EXPECT_EQ(bitmap.ReleaseHandle(), nullptr);
    EXPECT_EQ(bitmap.ReleasePalette(), nullptr);
}

TEST(TBitmapOwnership, FreeingDeletesTheHandlesItStillOwns)
{
    TestSection image(4, 3, 24);
    PaletteObject palette = MakeTestPalette(GreyRamp(16));
    const HBITMAP handle = image.release(); // the object's from here on
    const HPALETTE paletteHandle = palette.get();
    HBITMAP copy = nullptr;
    {
        TBitmap bitmap;
        bitmap.SetHandle(handle);
        bitmap.SetPalette(palette.release());
        // Read only after SetPalette, since that call swapped the image: `handle` names the
        // deleted original, and the copy is what the destructor has to delete.
        copy = bitmap.Handle();
        EXPECT_EQ(bitmap.Palette(), paletteHandle);
        EXPECT_FALSE(IsLiveGdiObject(handle)) << "taking a palette replaces the image by a copy";
        EXPECT_TRUE(IsLiveGdiObject(copy));
        EXPECT_TRUE(IsLiveGdiObject(paletteHandle));
    }
    EXPECT_FALSE(IsLiveGdiObject(copy));
    EXPECT_FALSE(IsLiveGdiObject(paletteHandle));
}

TEST(TBitmapOwnership, ReleasedHandlesOutliveTheObject)
{
    TestSection image(4, 3, 24);
    PaletteObject palette = MakeTestPalette(GreyRamp(16));
    // Declared outside the block so that they still hold the handles after the bitmap's destructor
    // has run.
    BitmapObject returnedImage;
    PaletteObject returnedPalette;
    {
        TBitmap bitmap;
        bitmap.SetHandle(image.handle());
        EXPECT_EQ(bitmap.Width(), 4);
        EXPECT_EQ(bitmap.Height(), 3);
        returnedImage.reset(bitmap.ReleaseHandle());
        EXPECT_EQ(returnedImage.get(), image.handle());
        EXPECT_EQ(bitmap.Width(), 0) << "a released image is no longer the object's";
        EXPECT_EQ(bitmap.Height(), 0);
        EXPECT_THROW(bitmap.ScanLine(0), BitmapError);
        // The image was released first, so there is nothing for SetPalette to copy, and the handle
        // in returnedImage stays valid.
        bitmap.SetPalette(palette.get());
        returnedPalette.reset(bitmap.ReleasePalette());
        // The release() both supplies the expected value and ends the first wrapper's ownership,
        // leaving returnedPalette as the only owner.
        EXPECT_EQ(returnedPalette.get(), palette.release());
    }
    image.release(); // the test owns it through returnedImage now
    EXPECT_TRUE(IsLiveGdiObject(returnedImage.get()));
    EXPECT_TRUE(IsLiveGdiObject(returnedPalette.get()));
}

TEST(TBitmapOwnership, ASecondImageOrANullOneDeletesTheFirst)
{
    TestSection first(2, 2, 24);
    TestSection second(5, 1, 24);
    TBitmap bitmap;
    const HBITMAP firstHandle = first.release(); // both the object's from here on
    const HBITMAP secondHandle = second.release();

    bitmap.SetHandle(firstHandle);
    // An object that deleted its old handle before storing the new one would be left with a dead
    // handle here.
    bitmap.SetHandle(firstHandle);
    EXPECT_TRUE(IsLiveGdiObject(firstHandle)) << "setting the handle it holds again keeps it";
    bitmap.SetHandle(secondHandle);
    EXPECT_FALSE(IsLiveGdiObject(firstHandle));
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 1);
    // Null empties the object and deletes its image. SetPalette treats null differently: it keeps
    // the palette it has.
    bitmap.SetHandle(nullptr);
    EXPECT_FALSE(IsLiveGdiObject(secondHandle));
    EXPECT_EQ(bitmap.Handle(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
}

// A handle that is refused stays the caller's, and the object keeps what it had.
TEST(TBitmapOwnership, RefusesWhatIsNotASectionAndDeletesNothing)
{
    BitmapObject deviceBitmap(CreateBitmap(4, 4, 1, 32, nullptr));
    PaletteObject palette = MakeTestPalette(GreyRamp(4));
    BitmapObject deleted(CreateBitmap(2, 2, 1, 1, nullptr));
    // The value is saved before reset() deletes the bitmap, which leaves a handle that once named
    // a real bitmap but no longer does.
    const HBITMAP stale = deleted.get();
    deleted.reset();
    const struct {
        const char *name;
        HBITMAP handle;
    } cases[] = {
        {"device-dependent bitmap", deviceBitmap.get()},
        {"palette handle", reinterpret_cast<HBITMAP>(palette.get())},
        {"deleted handle", stale},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(3, 2, 24);
        TBitmap bitmap;
        bitmap.SetHandle(image.handle());

        EXPECT_THROW(bitmap.SetHandle(test.handle), BitmapError);
        EXPECT_EQ(bitmap.Handle(), image.handle());
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_TRUE(IsLiveGdiObject(image.handle()));
        // The stale handle was dead before the call, so only the other two can show that a refusal
        // deletes nothing.
        if (test.handle != stale) {
            EXPECT_TRUE(IsLiveGdiObject(test.handle));
        }
        image.release(); // the object deletes it
    }
}

TEST(TBitmapOwnership, ANewPaletteDeletesThePaletteHeldUntilThen)
{
    PaletteObject first = MakeTestPalette(GreyRamp(8));
    PaletteObject second = MakeTestPalette(DistinctColors(8));
    const HPALETTE firstHandle = first.release();
    const HPALETTE secondHandle = second.release();
    // Without an image there is no copy to make, so this test sees palette ownership alone.
    TBitmap bitmap;

    bitmap.SetPalette(firstHandle);
    bitmap.SetPalette(firstHandle);
    EXPECT_TRUE(IsLiveGdiObject(firstHandle)) << "setting the palette it holds again keeps it";
    bitmap.SetPalette(nullptr);
    EXPECT_EQ(bitmap.Palette(), firstHandle) << "a null palette changes nothing";
    bitmap.SetPalette(secondHandle);
    EXPECT_FALSE(IsLiveGdiObject(firstHandle));
    EXPECT_EQ(bitmap.Palette(), secondHandle);
}

TEST(TBitmapPalette, ANullPaletteKeepsTheImageAndItsPixels)
{
    TestSection image(5, 3, 24);
    MarkRows(image);
    TBitmap bitmap;
    bitmap.SetHandle(image.handle());
    // The address is kept as well as the handle: if both are the same after the call, the image
    // was neither replaced nor moved.
    BYTE *const top = bitmap.ScanLine(0);

    bitmap.SetPalette(nullptr);
    EXPECT_EQ(bitmap.Handle(), image.handle());
    EXPECT_EQ(bitmap.Palette(), nullptr);
    EXPECT_EQ(bitmap.ScanLine(0), top);
    EXPECT_TRUE(IsLiveGdiObject(image.handle()));
    image.release(); // the object deletes it
}

// The copy keeps size, depth, row order and every pixel byte; at the
// paletted depths its colours are the palette's, as many as the depth holds.
TEST(TBitmapPalette, ReplacesTheImageByACopyThatUsesThePalette)
{
    const struct {
        const char *name;
        int bits;
        bool topDown;
        int paletteEntries;
        // The smaller of the palette's entries and the depth's table size: 16 entries at 1 bit
        // give 2, and 5 entries at 8 bits give 5. Above 8 bits there is no table, hence 0.
        size_t expectedColors;
    } cases[] = {
        {"1 bit, palette larger than the table", 1, false, 16, 2},
        {"4 bits", 4, false, 16, 16},
        {"8 bits", 8, false, 256, 256},
        {"8 bits, short palette", 8, false, 5, 5},
        {"8 bits, top-down", 8, true, 256, 256},
        {"16 bits", 16, false, 16, 0},
        {"24 bits", 24, false, 16, 0},
        {"24 bits, top-down", 24, true, 16, 0},
        {"32 bits", 32, false, 16, 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // Nine pixels leave padding at the end of a row at each depth but 32 bits: 27 bytes become
        // 28 at 24 bits, and 9 become 12 at 8 bits. The byte comparison below therefore covers
        // padding too.
        TestSection image(9, 7, test.bits, TableFor(test.bits), test.topDown);
        MarkRows(image);
        PaletteObject palette = MakeTestPalette(DistinctColors(test.paletteEntries));
        const HBITMAP original = image.release(); // the object's from here on
        TBitmap bitmap;
        bitmap.SetHandle(original);

        bitmap.SetPalette(palette.get());
        // Ownership is given up only after SetPalette has returned; had it thrown, the wrapper
        // would still delete the palette.
        const HPALETTE paletteHandle = palette.release();
        const HBITMAP copy = bitmap.Handle();
        EXPECT_NE(copy, original);
        EXPECT_FALSE(IsLiveGdiObject(original));
        EXPECT_EQ(bitmap.Palette(), paletteHandle);
        const BITMAP description = Describe(copy);
        EXPECT_EQ(description.bmWidth, 9);
        EXPECT_EQ(description.bmHeight, 7);
        EXPECT_EQ(description.bmBitsPixel, test.bits);
        EXPECT_EQ(bitmap.Width(), 9);
        EXPECT_EQ(bitmap.Height(), 7);
        for (int row = 0; row < 7; ++row) {
            BYTE *line = bitmap.ScanLine(row);
            for (size_t k = 0; k < image.stride(); ++k)
                ASSERT_EQ(line[k], 0x10 + row) << "byte " << k << " of picture row " << row;
            // Written only after this row's marks have been compared, because it overwrites the
            // first of them.
            line[0] = 0xEE;
            // This reads the original's pixels after its handle was deleted, so TestSection's
            // memory has to outlive the handle.
            EXPECT_EQ(image.pictureRow(row)[0], 0x10 + row) << "the copy has pixel memory of its own";
        }
        // A runtime may pad a short table up to the depth's size.
        const std::vector<RGBQUAD> table = ColorTableOf(copy);
        if (test.expectedColors == 0) {
            EXPECT_TRUE(table.empty()) << table.size() << " colours";
        }
        ASSERT_GE(table.size(), test.expectedColors);
        // With the check above, this brackets the size: the short palette at 8 bits may give 5 to
        // 256 colours, and above 8 bits the limit is 0. Padded entries past expectedColors are not
        // compared.
        EXPECT_LE(table.size(), test.bits <= 8 ? size_t(1) << test.bits : 0u);
        const std::vector<RGBQUAD> colors = DistinctColors(test.paletteEntries);
        for (size_t k = 0; k < test.expectedColors; ++k) {
            EXPECT_EQ(table[k].rgbBlue, colors[k].rgbBlue) << "colour " << k;
            EXPECT_EQ(table[k].rgbGreen, colors[k].rgbGreen) << "colour " << k;
            EXPECT_EQ(table[k].rgbRed, colors[k].rgbRed) << "colour " << k;
        }
    }
}

// A 16-bit image with 5-6-5 masks stays a 5-6-5 image.
TEST(TBitmapPalette, TheCopyKeepsTheColourMasks)
{
    // BITMAPINFO has room for a single entry after its header, but BI_BITFIELDS needs three masks
    // there. This struct puts them directly behind the header, and the cast below relies on that
    // layout.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info = {};
    info.header = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0};
    // Red takes the top five bits, green the middle six and blue the low five. A plain BI_RGB
    // image of 16 bits would be 5-5-5, so a copy that dropped the masks would change the colours
    // of the same bytes.
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    void *pixels = nullptr;
    const HBITMAP original =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    ASSERT_NE(original, nullptr);
    PaletteObject palette = MakeTestPalette(GreyRamp(4));
    TBitmap bitmap;
    bitmap.SetHandle(original);

    bitmap.SetPalette(palette.release());
    DIBSECTION copy = {};
    // GetObjectA fills a whole DIBSECTION only for a section, so the returned size also proves
    // that the copy is one.
    ASSERT_EQ(GetObjectA(bitmap.Handle(), sizeof(copy), &copy), int(sizeof(copy)));
    EXPECT_EQ(copy.dsBmih.biCompression, DWORD(BI_BITFIELDS));
    EXPECT_EQ(copy.dsBitfields[0], 0xF800u);
    EXPECT_EQ(copy.dsBitfields[1], 0x07E0u);
    EXPECT_EQ(copy.dsBitfields[2], 0x001Fu);
}

TEST(TBitmapPalette, APaletteWithoutAnImageIsOnlyTakenOver)
{
    PaletteObject palette = MakeTestPalette(GreyRamp(4));
    TBitmap bitmap;
    bitmap.SetPalette(palette.get());
    EXPECT_EQ(bitmap.Palette(), palette.get());
    EXPECT_EQ(bitmap.Handle(), nullptr);
    palette.release(); // the object deletes it
}

// What is not a palette is refused before anything changes: the image and
// its pixels stay, and the refused handle is not taken over.
TEST(TBitmapPalette, RefusesWhatIsNotAPaletteAndKeepsTheImage)
{
    BitmapObject bitmapHandle(CreateBitmap(2, 2, 1, 1, nullptr));
    PaletteObject deleted = MakeTestPalette(GreyRamp(4));
    const HPALETTE stale = deleted.get();
    deleted.reset();
    const struct {
        const char *name;
        HPALETTE handle;
    } cases[] = {
        {"bitmap handle", reinterpret_cast<HPALETTE>(bitmapHandle.get())},
        {"deleted palette", stale},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestSection image(3, 4, 8, GreyRamp(256));
        MarkRows(image);
        const std::vector<BYTE> before = image.Snapshot();
        TBitmap bitmap;
        bitmap.SetHandle(image.handle());

        EXPECT_THROW(bitmap.SetPalette(test.handle), BitmapError);
        EXPECT_EQ(bitmap.Handle(), image.handle());
        EXPECT_EQ(bitmap.Palette(), nullptr);
        EXPECT_TRUE(IsLiveGdiObject(image.handle()));
        EXPECT_EQ(image.Snapshot(), before);
        // The section still owns the handle, so it is taken back before the bitmap's destructor
        // can delete it. This also shows that the failed call left the object usable.
        EXPECT_EQ(bitmap.ReleaseHandle(), image.handle());
    }
    EXPECT_TRUE(IsLiveGdiObject(bitmapHandle.get()));
}

// ScanLine(row) is picture row `row` in the image's own memory: memory row
// Height - 1 - row when bottom-up, memory row `row` when top-down. Finding
// the row order must leave the pixels as they were.
TEST(TBitmapScanLine, AddressesPictureRowsForBothRowOrders)
{
    for (bool topDown : {false, true})
        for (int bits : {1, 4, 8, 16, 24, 32})
            for (int height : {1, 2, 7}) {
                SCOPED_TRACE(std::string(topDown ? "top-down" : "bottom-up") + ", " + std::to_string(bits) +
                             " bits, " + std::to_string(height) + " rows");
                TestSection image(9, height, bits, TableFor(bits), topDown);
                MarkRows(image);
                const std::vector<BYTE> before = image.Snapshot();
                const BITMAP description = Describe(image.handle());
                auto *const memory = static_cast<BYTE *>(description.bmBits);
                TBitmap bitmap;
                bitmap.SetHandle(image.handle());
                // Compared right after SetHandle and before the test writes anything, so a
                // difference can only come from finding the row order.
                EXPECT_EQ(image.Snapshot(), before);

                ASSERT_EQ(bitmap.Height(), height);
                for (int row = 0; row < height; ++row) {
                    // With 7 rows, picture row 2 is memory row 4 when bottom-up and row 2 when
                    // top-down. With one row both orders give 0, so that height checks only that
                    // the image is accepted and addressed.
                    const int memoryRow = topDown ? row : height - 1 - row;
                    BYTE *line = bitmap.ScanLine(row);
                    EXPECT_EQ(line, memory + image.stride() * memoryRow) << "picture row " << row;
                    // Values from 0xE0 up cannot be mistaken for the marks, which reach 0x16 at
                    // most.
                    line[0] = BYTE(0xE0 + row);
                    GdiFlush();
                    EXPECT_EQ(image.pictureRow(row)[0], 0xE0 + row) << "a write through picture row " << row;
                }
                EXPECT_EQ(bitmap.ReleaseHandle(), image.handle());
            }
}

TEST(TBitmapScanLine, RefusesRowsOutsideTheImage)
{
    TestSection image(4, 3, 24);
    TBitmap bitmap;
    bitmap.SetHandle(image.handle());
    // Row 3 is the first past the end. The extremes need the range check to come before any row
    // arithmetic: 3 - 1 - INT_MIN does not fit in 32 bits.
    for (int32_t row : {-1, 3, 4, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(row);
        EXPECT_THROW(bitmap.ScanLine(row), BitmapError);
    }
    EXPECT_NO_THROW(bitmap.ScanLine(2));
    EXPECT_EQ(bitmap.ReleaseHandle(), image.handle());
}

// The row order is found by drawing through a device context; an image that
// another context holds cannot be examined, and is refused untouched.
TEST(TBitmapScanLine, RefusesAnImageSelectedElsewhere)
{
    TestSection image(4, 3, 24);
    {
        MemoryDC dc;
        ObjectSelection elsewhere(dc.get(), image.handle());
        // If the selection had failed, the image would be free and the refusal below would not be
        // tested.
        ASSERT_TRUE(elsewhere.selected());
        TBitmap bitmap;

        EXPECT_THROW(bitmap.SetHandle(image.handle()), BitmapError);
        EXPECT_EQ(bitmap.Handle(), nullptr);
    }
    // Checked after the block, when the selection and the context are gone. The section was never
    // handed over, so it still deletes its own handle.
    EXPECT_TRUE(IsLiveGdiObject(image.handle()));
}

} // namespace

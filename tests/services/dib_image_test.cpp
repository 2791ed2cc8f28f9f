// The image and palette services on their own: the header block of every
// depth as it is built, the section the system makes from it, and the
// palette record, including the paths where the system refuses.
#include "kernels/color_table.h"
#include "kernels/dib_image.h"
#include "tests/support/byte_compare.h"
#include "tests/support/exhaustion.h"
#include "tests/support/test_palette.h"
#include "tests/support/test_section.h"
#include "win32/gdi_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Compares a colour table with the expected entries, then checks that every
// further entry up to `room` is zero.
void ExpectTable(const RGBQUAD *table, const std::vector<RGBQUAD> &expected, size_t room)
{
    // Entries of `expected` past `room` are not compared, so a caller that cares about the exact
    // length has to check it.
    for (size_t k = 0; k < room; ++k) {
        const RGBQUAD want = k < expected.size() ? expected[k] : RGBQUAD{0, 0, 0, 0};
        // A failed ASSERT returns from this helper only; the test that called it carries on with
        // its next statement.
        ASSERT_EQ(Describe(table[k]), Describe(want)) << "entry " << k;
    }
}

// The count is capped at the table's size, so asking for more entries than there are gives the
// whole table instead of reading past its end.
std::vector<RGBQUAD> Prefix(const std::vector<RGBQUAD> &table, size_t count)
{
    return std::vector<RGBQUAD>(table.begin(), table.begin() + std::min(count, table.size()));
}

// What one depth should give. Without colour masks blockBytes is the 40-byte header plus 4 bytes
// for each entry of room: at 8 bits 40 + 256 * 4 = 1064, at 24 bits the header alone.
struct DepthCase {
    uint32_t bits;
    uint32_t blockBytes;
    uint32_t room;
    // Expected in biClrUsed. It is kept apart from room because they differ at 32 bits, where the
    // block has room for one entry but the header counts none.
    uint32_t colorsUsed;
    // Entries that get a colour, 256 at most; at 16 bits the other 65280 entries of the room stay
    // zero.
    uint32_t filled;
    uint32_t strideOf9; // the row length of a picture 9 pixels wide
};

// Nine pixels need row padding at every depth but 32. At 24 bits, for example, 27 bytes round up
// to 28, so a length that was not rounded would show.
const DepthCase kDepths[] = {
    {1, 48, 2, 2, 2, 4},
    {4, 104, 16, 16, 16, 8},
    {8, 1064, 256, 256, 256, 12},
    {16, 262184, 65536, 65536, 256, 20},
    {24, 40, 0, 0, 0, 28},
    {32, 44, 1, 0, 1, 36},
};

TEST(DibHeader, EveryDepthGetsItsBlockHeaderAndTableRoom)
{
    for (const DepthCase &depth : kDepths) {
        SCOPED_TRACE(std::to_string(depth.bits) + " bits");
        const DibHeader header(9, 7, depth.bits, BlueRampFill());
        // The checks below read through this pointer, so a missing block has to end the test here.
        ASSERT_NE(header.info(), nullptr);
        EXPECT_EQ(header.blockBytes(), depth.blockBytes);
        // For fixed local memory the address is also the handle, so LocalSize can be asked about
        // the block directly. This checks the allocation itself, not only the size the object
        // reports.
        EXPECT_EQ(LocalSize(header.info()), depth.blockBytes) << "bytes really allocated";
        EXPECT_EQ(header.tableRoom(), depth.room);
        EXPECT_EQ(header.tableFilled(), depth.filled);

        const BITMAPINFOHEADER &h = header.info()->bmiHeader;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 9);
        EXPECT_EQ(h.biHeight, 7);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, depth.bits);
        EXPECT_EQ(h.biCompression, DWORD(BI_RGB));
        EXPECT_EQ(h.biSizeImage, depth.strideOf9 * 7);
        EXPECT_EQ(h.biXPelsPerMeter, 0);
        EXPECT_EQ(h.biYPelsPerMeter, 0);
        EXPECT_EQ(h.biClrUsed, depth.colorsUsed);
        EXPECT_EQ(h.biClrImportant, 0u);
        ExpectTable(header.info()->bmiColors, BlueRamp(depth.filled), depth.room);
    }
}

TEST(DibHeader, StrideIsTheRowRoundedUpToFourBytes)
{
    // Rows are counted in bits and rounded up to 32: 32 one-bit pixels fill one group exactly and
    // take 4 bytes, while 33 start a second group and take 8.
    const struct {
        uint32_t width, bits, stride;
    } cases[] = {
        {3, 24, 12}, {256, 8, 256}, {1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {9, 4, 8}, {7, 16, 16}, {1, 32, 4},
        {3, 8, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " pixels at " + std::to_string(c.bits) + " bits");
        EXPECT_EQ(DibStride(c.width, c.bits), c.stride);
    }
    // Three pixels of 3 bytes are 9, padded to 12, and two rows make 24. The temporary header
    // lives until the comparison is done, so its block can still be read.
    EXPECT_EQ(DibHeader(3, 2, 24, BlueRampFill()).info()->bmiHeader.biSizeImage, 24u);
    EXPECT_EQ(DibHeader(256, 256, 8, BlueRampFill()).info()->bmiHeader.biSizeImage, 65536u);
}

TEST(DibHeader, PaletteFillCopiesColoursOrFallsBackToGrey)
{
    const std::vector<RGBQUAD> colors = DistinctColors(256);
    const PaletteObject full = MakeTestPalette(colors, PC_RESERVED);
    const PaletteObject sixteen = MakeTestPalette(Prefix(colors, 16));
    PaletteObject deleted = MakeTestPalette(colors);
    // release() gives up ownership, so the handle is not deleted a second time when `deleted`
    // goes. What remains is a non-null handle with no palette behind it, a different case from
    // passing null.
    const HPALETTE unreadable = deleted.release();
    DeleteObject(unreadable);
    ASSERT_TRUE(full && sixteen);

    // The grey ramp stands in for a palette that is null or cannot be read, not for one that is
    // merely short: 16 entries at 8 bits leave entries 16 to 255 zero, with no grey among them.
    const struct {
        const char *name;
        uint32_t bits;
        HPALETTE source;
        std::vector<RGBQUAD> expected; // the rest of the room stays zero
    } cases[] = {
        {"8 bits, 256-entry palette (flags not carried)", 8, full.get(), colors},
        {"8 bits, 16-entry palette: the rest black", 8, sixteen.get(), Prefix(colors, 16)},
        {"8 bits, no palette: grey ramp", 8, nullptr, GreyRamp(256)},
        {"8 bits, deleted palette: grey ramp", 8, unreadable, GreyRamp(256)},
        {"4 bits, 256-entry palette: first 16", 4, full.get(), Prefix(colors, 16)},
        {"1 bit, no palette: grey 0 and 1", 1, nullptr, GreyRamp(2)},
        {"16 bits, 16-entry palette", 16, sixteen.get(), Prefix(colors, 16)},
        {"16 bits, no palette: 256 greys", 16, nullptr, GreyRamp(256)},
        {"32 bits, 256-entry palette: one entry", 32, full.get(), Prefix(colors, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DibHeader header(5, 3, c.bits, PaletteFill(c.source));
        ASSERT_NE(header.info(), nullptr);
        ExpectTable(header.info()->bmiColors, c.expected, header.tableRoom());
    }
}

// With colour masks the block grows by the three masks, which follow the
// header; the colour table follows them with its usual room and fill, and
// the section made from it reports the same masks.
TEST(DibHeader, ColourMasksComeBeforeTheTableAndReachTheSection)
{
    // The extra 12 bytes are three masks of 4 bytes, in the order red, green, blue. Neither set is
    // the layout BI_RGB has at its depth (5-5-5 at 16 bits, blue in the low byte at 32), so masks
    // lost on the way would be noticed.
    const struct {
        uint32_t bits;
        uint32_t blockBytes;
        DWORD masks[3];
    } cases[] = {
        {16, 262184 + 12, {0xF800, 0x07E0, 0x001F}},
        {32, 44 + 12, {0x000000FF, 0x0000FF00, 0x00FF0000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits");
        const DibHeader header(9, 7, c.bits, BlueRampFill(), c.masks);
        ASSERT_NE(header.info(), nullptr);
        EXPECT_EQ(header.blockBytes(), c.blockBytes);
        EXPECT_EQ(LocalSize(header.info()), c.blockBytes) << "bytes really allocated";
        EXPECT_EQ(header.info()->bmiHeader.biCompression, DWORD(BI_BITFIELDS));
        DWORD masks[3];
        // bmiColors is declared as RGBQUAD but holds the masks here, so their bytes are copied out
        // into DWORDs.
        std::memcpy(masks, header.info()->bmiColors, sizeof(masks));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(masks[k], c.masks[k]) << "mask " << k;
        // An RGBQUAD is 4 bytes, as a mask is, so three entries on is the first byte after the
        // masks.
        EXPECT_EQ(header.colorTable(), header.info()->bmiColors + 3);
        ExpectTable(header.colorTable(), BlueRamp(header.tableFilled()), header.tableRoom());

        const NewImage made = CreateDibImage(9, 7, c.bits, BlueRampFill(), false, c.masks);
        ASSERT_TRUE(made.HasPixels());
        DIBSECTION section = {};
        ASSERT_EQ(GetObjectA(made.image(), sizeof(section), &section), int(sizeof(section)));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(section.dsBitfields[k], c.masks[k]) << "section mask " << k;
    }
}

TEST(DibHeader, SizesThatDoNotFitThirtyTwoBitFieldsGetNoBlock)
{
    // The two large cases hit 2^32 exactly, which wraps to 0 in 32 bits: 2^27 pixels * 32 bits in
    // a row, and 2^26 bytes * 64 rows in a picture. The first row would be only 2^29 bytes long,
    // so it is the count of bits that does not fit.
    const struct {
        const char *name;
        int32_t width, height;
        uint32_t bits;
    } cases[] = {
        {"no width", 0, 5, 8},
        {"no height", 5, 0, 8},
        {"negative width", -1, 5, 8},
        {"negative height", 5, -1, 8},
        {"row of 2^32 bits", 1 << 27, 1, 32},
        {"4 GiB of pixels", 1 << 26, 64, 8},
        {"no depth", 5, 5, 0},
        {"depth beyond 32", 5, 5, 48},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DibHeader(c.width, c.height, c.bits, BlueRampFill()).info(), nullptr);
        // A palette is asked for on purpose, so that its absence shows the work stopped at the
        // header.
        const NewImage made = CreateDibImage(c.width, c.height, c.bits, BlueRampFill(), true);
        EXPECT_EQ(made.image(), nullptr);
        EXPECT_EQ(made.Pixels(), nullptr);
        EXPECT_EQ(made.palette(), nullptr) << "nothing is made without a header block";
    }
}

TEST(CreateDibImage, EveryDepthMakesABottomUpSectionOfItsHeader)
{
    const PaletteObject palette = MakeTestPalette(DistinctColors(256));
    for (const DepthCase &depth : kDepths) {
        SCOPED_TRACE(std::to_string(depth.bits) + " bits");
        const NewImage made = CreateDibImage(9, 7, depth.bits, PaletteFill(palette.get()), false);
        ASSERT_NE(made.image(), nullptr);
        ASSERT_NE(made.Pixels(), nullptr);
        EXPECT_EQ(made.palette(), nullptr) << "no palette was wanted";

        DIBSECTION section = {};
        // GetObject fills a whole DIBSECTION only for a DIB section; for an ordinary bitmap it
        // returns the smaller size of a BITMAP. The returned size therefore also proves the kind
        // of bitmap.
        ASSERT_EQ(GetObjectA(made.image(), sizeof(section), &section), int(sizeof(section)));
        EXPECT_EQ(section.dsBm.bmBits, made.Pixels());
        EXPECT_EQ(section.dsBm.bmWidth, 9);
        EXPECT_EQ(section.dsBm.bmHeight, 7);
        EXPECT_EQ(section.dsBm.bmBitsPixel, depth.bits);
        EXPECT_EQ(section.dsBm.bmWidthBytes, LONG(depth.strideOf9));
        EXPECT_EQ(section.dsBmih.biWidth, 9);
        EXPECT_EQ(section.dsBmih.biHeight, 7) << "bottom-up";
        EXPECT_EQ(section.dsBmih.biSizeImage, depth.strideOf9 * 7);
        // The whole pixel memory is there to be written.
        static_cast<BYTE *>(made.Pixels())[depth.strideOf9 * 7 - 1] = 0x5A;

        const std::vector<RGBQUAD> table = ColorTableOf(made.image());
        if (depth.bits <= 8) {
            // ExpectTable reads `room` entries from the pointer, so the length has to be right
            // before it is called.
            ASSERT_EQ(table.size(), depth.room);
            ExpectTable(table.data(), Prefix(DistinctColors(256), depth.room), depth.room);
        } else {
            EXPECT_TRUE(table.empty()) << "no colour table above 8 bits";
        }
    }
}

// The palette follows the number of entries filled, not the room in the block: at 16 bits it has
// 256 entries although the table has room for 65536, and at 32 bits it has one.
TEST(CreateDibImage, AWantedPaletteHoldsTheFilledEntries)
{
    const struct {
        uint32_t bits;
        ColorFill fill;
        std::vector<RGBQUAD> expected;
    } cases[] = {
        {8, BlueRampFill(), BlueRamp(256)},
        {4, PaletteFill(nullptr), GreyRamp(16)},
        {16, BlueRampFill(), BlueRamp(256)},
        {32, BlueRampFill(), BlueRamp(1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits");
        const NewImage made = CreateDibImage(256, 256, c.bits, c.fill, true);
        ASSERT_TRUE(made.HasPixels());
        ASSERT_NE(made.palette(), nullptr);
        const std::vector<PALETTEENTRY> entries = PaletteEntriesOf(made.palette());
        // The loop indexes both lists with one counter, so unequal lengths must stop the test
        // first.
        ASSERT_EQ(entries.size(), c.expected.size());
        for (size_t k = 0; k < entries.size(); ++k) {
            EXPECT_EQ(entries[k].peRed, c.expected[k].rgbRed) << k;
            EXPECT_EQ(entries[k].peGreen, c.expected[k].rgbGreen) << k;
            EXPECT_EQ(entries[k].peBlue, c.expected[k].rgbBlue) << k;
            EXPECT_EQ(entries[k].peFlags, PC_NOCOLLAPSE) << k;
        }
    }
}

// A picture of one column and 475 million rows needs 1.9 GB in one piece,
// more than a 32-bit process has, though its header is sound.
TEST(CreateDibImage, ASectionTooLargeForTheProcessStillGivesTheWantedPalette)
{
    // Each one-pixel row is padded to 4 bytes, so the picture takes 475000000 * 4 = 1900000000
    // bytes. That is below 2^32, so the header is accepted and the failure comes from making the
    // section. The result depends on the tests running as a 32-bit process.
    const NewImage made = CreateDibImage(1, 475000000, 1, PaletteFill(nullptr), true);
    EXPECT_EQ(made.image(), nullptr);
    EXPECT_FALSE(made.HasPixels());
    ASSERT_NE(made.palette(), nullptr) << "the palette is made before the section";
    EXPECT_EQ(PaletteEntriesOf(made.palette()).size(), 2u);
}

TEST(CreateDibImage, NoAddressSpaceLeftMeansNoSection)
{
    // Declared outside the block so that the result outlives the hog: the checks, whose failure
    // messages need memory themselves, run after the space has been given back.
    NewImage made;
    {
        AddressSpaceHog hog;
        made = CreateDibImage(256, 256, 8, BlueRampFill(), true);
    }
    EXPECT_EQ(made.image(), nullptr);
    EXPECT_FALSE(made.HasPixels());
    EXPECT_NE(made.palette(), nullptr) << "a palette needs no fresh address space";
    // Once the space is back, the same image can be made again.
    const NewImage again = CreateDibImage(256, 256, 8, BlueRampFill(), false);
    EXPECT_TRUE(again.HasPixels());
}

// What is not handed over goes with the owner, and what is handed over stays.
TEST(NewImage, DeletesWhatItStillHoldsAndNothingReleased)
{
    // Plain copies of the handles, which own nothing; they let the test ask about the objects
    // after their owners are gone.
    HBITMAP keptImage = nullptr;
    HBITMAP droppedImage = nullptr;
    HPALETTE droppedPalette = nullptr;
    {
        NewImage kept = CreateDibImage(4, 4, 8, BlueRampFill(), true);
        NewImage dropped = CreateDibImage(4, 4, 8, BlueRampFill(), true);
        ASSERT_TRUE(kept.HasPixels() && dropped.HasPixels());
        droppedImage = dropped.image();
        droppedPalette = dropped.palette();
        keptImage = kept.ReleaseImage();
        EXPECT_FALSE(kept.HasPixels()) << "the pixels went with the image";
        // From here `moved` is the owner, and the objects go when it leaves the block. The source
        // must be left null, or both destructors would delete the same handles.
        NewImage moved = std::move(dropped);
        EXPECT_EQ(moved.image(), droppedImage);
        EXPECT_EQ(dropped.image(), nullptr);
    }
    // Takes over the released bitmap, which has no other owner now, and deletes it at the end of
    // the test, after the checks.
    const BitmapObject kept(keptImage);
    EXPECT_TRUE(IsLiveGdiObject(keptImage));
    EXPECT_FALSE(IsLiveGdiObject(droppedImage));
    EXPECT_FALSE(IsLiveGdiObject(droppedPalette));
}

TEST(CreatePaletteFromColorTable, EntriesTakeTheTableColoursFlaggedNoCollapse)
{
    // The unused byte runs from 255 down to 0. Were it copied into the flags, only entry 251 would
    // pass by chance, since 255 - 251 = 4 is the value of PC_NOCOLLAPSE.
    std::vector<RGBQUAD> reserved = BlueRamp(256);
    for (size_t k = 0; k < reserved.size(); ++k)
        reserved[k].rgbReserved = BYTE(0xFF - k);
    const std::vector<RGBQUAD> colors = DistinctColors(256);
    const struct {
        const char *name;
        std::vector<RGBQUAD> table;
        std::vector<RGBQUAD> expected;
    } cases[] = {
        {"blue ramp", BlueRamp(256), BlueRamp(256)},
        {"rgbReserved is not read", reserved, BlueRamp(256)},
        {"distinct colours", colors, colors},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PaletteObject palette(CreatePaletteFromColorTable(int32_t(c.table.size()), c.table.data()));
        ASSERT_TRUE(palette);
        std::vector<PALETTEENTRY> expected;
        // RGBQUAD stores blue first and PALETTEENTRY red first, so the expected entries are built
        // field by field; copying the bytes would swap red and blue.
        for (const RGBQUAD &color : c.expected)
            expected.push_back({color.rgbRed, color.rgbGreen, color.rgbBlue, PC_NOCOLLAPSE});
        EXPECT_TRUE(SamePaletteEntries(PaletteEntriesOf(palette.get()), expected));
    }
}

TEST(CreatePaletteFromColorTable, CountsOutsideOneTo65535MakeNothing)
{
    const std::vector<RGBQUAD> table = DistinctColors(256);
    // One entry more than the largest accepted count, so that the refused count of 65536 still
    // describes memory that exists.
    std::vector<RGBQUAD> large(65536);
    for (size_t k = 0; k < large.size(); ++k)
        large[k] = table[k % 256];

    const PaletteObject one(CreatePaletteFromColorTable(1, table.data()));
    const PaletteObject most(CreatePaletteFromColorTable(65535, large.data()));
    EXPECT_EQ(PaletteEntriesOf(one.get()).size(), 1u);
    EXPECT_EQ(PaletteEntriesOf(most.get()).size(), 65535u);
    // A logical palette keeps its entry count in a 16-bit field, where 65536 would become 0; 65535
    // is the most it can express.
    for (int32_t count : {0, -1, 65536}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(CreatePaletteFromColorTable(count, large.data()), nullptr);
    }
}

} // namespace

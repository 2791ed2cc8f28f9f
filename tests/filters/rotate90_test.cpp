// "EXMPL_ROT_90_DEG" through the DLL: a quarter turn to the left into a new
// section at every depth, one report and one query per source row, the old
// image deleted once the copy is over, and the host's image kept whole when
// the new section cannot be made.
#include "tests/support/byte_compare.h"
#include "tests/support/callback_recorder.h"
#include "tests/support/context_builder.h"
#include "tests/support/exhaustion.h"
#include "tests/support/pixel_access.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_palette.h"
#include "tests/support/test_section.h"
#include "win32/gdi_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

const char kProgressText[] = "Left rotation";
const int kDepths[] = {1, 4, 8, 16, 24, 32};

// The first `count` report-and-query pairs of a run over `rows` source rows.
std::string FirstReports(int count, int rows)
{
    std::string line;
    for (int row = 0; row < count; ++row)
        line += (row ? " P" : "P") + std::to_string(row) + "/" + std::to_string(rows) + ":" + kProgressText + " C";
    return line;
}

int32_t RunRotate(ContextBuilder &builder)
{
    return FilterById("EXMPL_ROT_90_DEG")(builder.get());
}

// The image a filter left in the context, read through its own description.
struct SectionView {
    const BYTE *bits = nullptr;
    int width = 0, height = 0, bitsPerPixel = 0;
    size_t stride = 0;
    bool topDown = false;

    explicit SectionView(HBITMAP image)
    {
        GdiFlush();
        DIBSECTION section = {};
        if (GetObjectA(image, sizeof(section), &section) != int(sizeof(section)))
            return;
        bits = static_cast<const BYTE *>(section.dsBm.bmBits);
        width = section.dsBm.bmWidth;
        height = section.dsBm.bmHeight;
        bitsPerPixel = section.dsBm.bmBitsPixel;
        stride = section.dsBm.bmWidthBytes;
        topDown = height > 1 && IsTopDownSection(image);
    }
    const BYTE *memoryRow(int row) const { return bits + row * stride; }
    uint32_t pixel(int x, int y) const { return ReadPixel(memoryRow(height - 1 - y), x, bitsPerPixel); }
    // The pixel memory fills whole pages: the bytes after the last row up to
    // the end of its page can be seen too, and nobody should write there.
    size_t tailBytes() const
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        const size_t end = reinterpret_cast<size_t>(bits) + stride * height;
        return (system.dwPageSize - end % system.dwPageSize) % system.dwPageSize;
    }
    // The bits of a row after its last pixel, as one string of 0 and 1.
    std::string paddingBits(int row) const
    {
        std::string padding;
        for (size_t bit = size_t(width) * bitsPerPixel; bit < stride * 8; ++bit)
            padding += (memoryRow(row)[bit / 8] >> (7 - bit % 8)) & 1 ? '1' : '0';
        return padding;
    }
};

// The row-order check below must be able to tell.
TEST(Rotate90, RowOrderCheckTellsTopDownFromBottomUp)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        TestSection image(3, 2, 24, {}, topDown);
        const std::vector<BYTE> before = image.Snapshot();
        EXPECT_EQ(SectionView(image.handle()).topDown, topDown);
        EXPECT_EQ(image.Snapshot(), before) << "the check leaves the pixels as they were";
    }
}

std::vector<RGBQUAD> TableFor(int bits)
{
    return bits <= 8 ? GreyRamp(1 << bits) : std::vector<RGBQUAD>();
}

// The rotation of a coded source: (x, y) lands at (y, W - 1 - x). Nothing
// else of the new image is written: its padding keeps the zeros it came with.
void ExpectRotated(const SectionView &rotated, const TestSection &source)
{
    ASSERT_NE(rotated.bits, nullptr);
    EXPECT_EQ(rotated.width, source.height());
    EXPECT_EQ(rotated.height, source.width());
    EXPECT_EQ(rotated.bitsPerPixel, source.bitsPerPixel());
    EXPECT_FALSE(rotated.topDown);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            ASSERT_EQ(rotated.pixel(y, source.width() - 1 - x),
                      PixelCode(1 + y * source.width() + x, source.bitsPerPixel()))
                << "source pixel " << x << "," << y;
    const std::string noPadding(rotated.stride * 8 - size_t(rotated.width) * rotated.bitsPerPixel, '0');
    for (int row = 0; row < rotated.height; ++row)
        ASSERT_EQ(rotated.paddingBits(row), noPadding) << "memory row " << row;
    for (size_t offset = 0; offset < rotated.tailBytes(); ++offset)
        ASSERT_EQ(rotated.memoryRow(rotated.height)[offset], 0) << "byte " << offset << " after the last row";
}

TEST(Rotate90, TurnsThePictureOfThreeByTwoToTheLeftAtEveryDepth)
{
    for (int bits : kDepths) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        // Top row 1 2 3, bottom row 4 5 6.
        TestSection image(3, 2, bits, TableFor(bits));
        FillCoded(image);
        ContextBuilder builder;
        builder.Image(image.handle());

        ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
        const BitmapObject rotated(builder.context().image);
        const SectionView view(rotated.get());
        ASSERT_EQ(view.width, 2);
        ASSERT_EQ(view.height, 3);
        // Rows from the top: 3 6, then 2 5, then 1 4.
        const uint32_t expected[3][2] = {{3, 6}, {2, 5}, {1, 4}};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(view.pixel(x, y), PixelCode(expected[y][x], bits)) << x << "," << y;
    }
}

// Odd sizes give every depth row padding on both sides, and packed rows
// whose pixels cross byte boundaries. The source's padding holds the
// sentinel, which would show up in the new image if it were read.
TEST(Rotate90, MapsEveryPixelAndLeavesAllPaddingAloneAtEveryDepth)
{
    const struct {
        int width, height;
    } sizes[] = {{9, 7}, {33, 2}, {2, 33}, {1, 5}, {5, 1}};
    for (int bits : kDepths)
        for (const auto &size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + " at " +
                         std::to_string(bits) + " bits");
            TestSection image(size.width, size.height, bits, TableFor(bits));
            FillCoded(image);
            const std::vector<BYTE> before = image.Snapshot();
            ContextBuilder builder;
            builder.Image(image.release());

            ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
            const BitmapObject rotated(builder.context().image);
            ExpectRotated(SectionView(rotated.get()), image);
            EXPECT_EQ(image.Snapshot(), before) << "the source was written";
        }
}

TEST(Rotate90, HandsOverTheNewImageAndDeletesTheOld)
{
    TestSection image(4, 3, 24);
    FillCoded(image);
    const PaletteObject palette = MakeTestPalette(GreyRamp(256));
    ContextBuilder builder;
    builder.Image(image.release()).Palette(palette.get()).FileName("x.bmp").Points({{1, 1}, {2, 1}});
    const kelFilterContext before = builder.context();

    ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
    const BitmapObject rotated(builder.context().image);
    EXPECT_NE(rotated.get(), before.image);
    EXPECT_TRUE(IsLiveGdiObject(rotated.get()));
    EXPECT_FALSE(IsLiveGdiObject(before.image)) << "the old image still names an object";
    EXPECT_EQ(builder.context().palette, palette.get());
    EXPECT_TRUE(IsLiveGdiObject(palette.get()));
    kelFilterContext expected = before;
    expected.image = rotated.get();
    EXPECT_TRUE(SameContext(builder.context(), expected)) << "a field besides image was written";
}

TEST(Rotate90, NewColourTableComesFromTheContextPaletteOrIsGrey)
{
    const std::vector<RGBQUAD> colors = DistinctColors(256);
    const PaletteObject full = MakeTestPalette(colors);
    const PaletteObject sixteen = MakeTestPalette(std::vector<RGBQUAD>(colors.begin(), colors.begin() + 16));
    const struct {
        const char *name;
        int bits;
        HPALETTE palette;
        std::vector<RGBQUAD> expected;
    } cases[] = {
        {"8 bits, 256-entry palette", 8, full.get(), colors},
        {"8 bits, no palette", 8, nullptr, GreyRamp(256)},
        {"4 bits, 16-entry palette", 4, sixteen.get(), std::vector<RGBQUAD>(colors.begin(), colors.begin() + 16)},
        {"1 bit, no palette", 1, nullptr, GreyRamp(2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The source's own table differs from what the new one should be.
        TestSection image(3, 2, c.bits, BlueRamp(1 << c.bits));
        ContextBuilder builder;
        builder.Image(image.release()).Palette(c.palette);

        ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
        const BitmapObject rotated(builder.context().image);
        const std::vector<RGBQUAD> table = ColorTableOf(rotated.get());
        EXPECT_TRUE(SameColors(table, c.expected));
        EXPECT_EQ(builder.context().palette, c.palette) << "the palette is only read";
    }
}

TEST(Rotate90, ReportsEachSourceRowThenAsksOnce)
{
    TestSection image(5, 3, 24);
    FillCoded(image);
    CallbackRecorder recorder;
    ContextBuilder builder;
    builder.Image(image.release()).Callbacks();

    ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
    const BitmapObject rotated(builder.context().image);
    EXPECT_EQ(recorder.Sequence(), ExpectedRowSequence(3, kProgressText));
    ExpectRotated(SectionView(rotated.get()), image);
}

TEST(Rotate90, StopsOnlyOnAnAnswerOfOne)
{
    const struct {
        const char *name;
        int32_t answer;
        int fromQuery;
        int rowsCopied;
    } cases[] = {
        {"1 at the first query", 1, 1, 0},
        {"1 at the second query", 1, 2, 1},
        {"2 at every query", 2, 1, 3},
        {"-1 at every query", -1, 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSection image(4, 3, 24);
        FillCoded(image);
        CallbackRecorder recorder;
        recorder.AnswerCancel(c.answer, c.fromQuery);
        ContextBuilder builder;
        builder.Image(image.release()).Callbacks();
        const HBITMAP old = builder.context().image;

        ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
        const BitmapObject rotated(builder.context().image);
        EXPECT_NE(rotated.get(), old);
        EXPECT_FALSE(IsLiveGdiObject(old)) << "the old image is deleted after a cancel too";
        const int queries = c.rowsCopied < 3 ? c.rowsCopied + 1 : 3;
        EXPECT_EQ(recorder.Sequence(), FirstReports(queries, 3));
        // Source memory row i, picture row 2 - i, becomes the new column
        // 2 - i; the columns of rows not copied keep the new section's zeros.
        const SectionView view(rotated.get());
        ASSERT_EQ(view.width, 3);
        ASSERT_EQ(view.height, 4);
        for (int y = 0; y < 3; ++y) {
            const bool copied = 2 - y < c.rowsCopied;
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(view.pixel(y, 3 - x), copied ? PixelCode(1 + y * 4 + x, 24) : 0u)
                    << "source pixel " << x << "," << y;
        }
    }
}

TEST(Rotate90, RunsToTheEndWithoutCallbacks)
{
    TestSection image(6, 4, 16);
    FillCoded(image);
    ContextBuilder builder;
    builder.Image(image.release());

    ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
    const BitmapObject rotated(builder.context().image);
    ExpectRotated(SectionView(rotated.get()), image);
}

// No image, or a handle that is not a section: nothing to rotate, nothing
// touched, nobody called.
TEST(Rotate90, RefusesAContextWithoutASectionToRotate)
{
    const BitmapObject deviceBitmap(CreateBitmap(4, 3, 1, 1, nullptr));
    BitmapObject deleted(CreateBitmap(4, 3, 1, 1, nullptr));
    const HBITMAP stale = deleted.release();
    DeleteObject(stale);
    const struct {
        const char *name;
        HBITMAP image;
    } cases[] = {
        {"null image", nullptr},
        {"device-dependent bitmap", deviceBitmap.get()},
        {"deleted handle", stale},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CallbackRecorder recorder;
        recorder.AnswerCancel(1);
        ContextBuilder builder;
        builder.Image(c.image).Callbacks();
        const kelFilterContext before = builder.context();

        EXPECT_EQ(RunRotate(builder), KEL_RESULT_FAILED);
        EXPECT_TRUE(SameContext(builder.context(), before));
        EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
    }
    EXPECT_TRUE(IsLiveGdiObject(deviceBitmap.get()));
}

// The host must get its own picture back, undeleted, when no new section
// can be made: once because the rotated image needs more memory in one
// piece than the process has, once because no address space is left at all.
TEST(Rotate90, KeepsTheHostsImageWhenTheNewSectionCannotBeMade)
{
    // One row of 475 million pixels at 1 bit is 59 MB; turned, it is 475
    // million rows of 4 bytes, 1.9 GB.
    TestSection huge(475000000, 1, 1, GreyRamp(2));
    TestSection small(5, 3, 24);
    FillCoded(small);
    const std::vector<BYTE> smallBefore = small.Snapshot();
    const PaletteObject palette = MakeTestPalette(GreyRamp(256));

    const struct {
        const char *name;
        const TestSection &image;
        bool exhaustAddressSpace;
    } cases[] = {
        {"too large for the process", huge, false},
        {"no address space left", small, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CallbackRecorder recorder;
        ContextBuilder builder;
        builder.Image(c.image.handle()).Palette(palette.get()).Callbacks();
        const kelFilterContext before = builder.context();

        int32_t result;
        if (c.exhaustAddressSpace) {
            AddressSpaceHog hog;
            result = RunRotate(builder);
        } else {
            result = RunRotate(builder);
        }
        EXPECT_EQ(result, KEL_RESULT_FAILED);
        EXPECT_TRUE(SameContext(builder.context(), before)) << "the host's handles are not in place";
        EXPECT_TRUE(IsLiveGdiObject(c.image.handle())) << "the host's image was deleted";
        EXPECT_TRUE(IsLiveGdiObject(palette.get()));
        EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
    }
    EXPECT_EQ(small.Snapshot(), smallBefore);
}

} // namespace

namespace {

// The tiled copy against the plain rule, through the DLL: sizes around the
// 8-pixel blocks, the 64-, 128- and 512-pixel tiles and the 2048-row
// strips, every depth, a stop at a random row (or none). Rows before the
// stop are in their columns, the columns of the others keep the new
// section's zeros, and the host saw one report and one query per row up to
// the stop. A stop must end the copy whichever strip it falls in: a tall,
// narrow picture of three strips (the first one short: 904, 2048 and 2048
// rows) is also stopped in the first strip, at the middle one's first row
// and inside it, and in the last strip.
TEST(Rotate90, EveryDepthSizeAndStopRowGivesThePlainCopysPixels)
{
    constexpr int kRandomStop = -1;
    const struct {
        int width, height;
        int stop;
    } sizes[] = {{1, 1, kRandomStop},    {61, 45, kRandomStop},  {64, 64, kRandomStop}, {63, 65, kRandomStop},
                 {65, 130, kRandomStop}, {130, 67, kRandomStop}, {520, 9, kRandomStop}, {5, 2100, kRandomStop},
                 {3, 5000, 300},         {3, 5000, 904},         {3, 5000, 2000},       {3, 5000, 4500}};
    std::mt19937 random(90);
    for (int bits : kDepths)
        for (const auto &size : sizes) {
            const int stop = size.stop == kRandomStop ? static_cast<int>(random() % (size.height + 1)) : size.stop;
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + " at " +
                         std::to_string(bits) + " bits, stopped at row " + std::to_string(stop));
            TestSection image(size.width, size.height, bits, TableFor(bits));
            for (int row = 0; row < size.height; ++row)
                for (int x = 0; x < size.width; ++x)
                    WritePixel(image.memoryRow(row), x, bits, random());
            CallbackRecorder recorder;
            if (stop < size.height)
                recorder.AnswerCancel(1, stop + 1);
            ContextBuilder builder;
            builder.Image(image.release()).Callbacks();

            ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
            const BitmapObject rotated(builder.context().image);
            const SectionView view(rotated.get());
            ASSERT_EQ(view.width, size.height);
            ASSERT_EQ(view.height, size.width);
            EXPECT_EQ(recorder.Sequence(), FirstReports(std::min(stop + 1, size.height), size.height));
            for (int i = 0; i < size.height; ++i)
                for (int j = 0; j < size.width; ++j)
                    ASSERT_EQ(ReadPixel(view.memoryRow(j), size.height - 1 - i, bits),
                              i < stop ? ReadPixel(image.memoryRow(i), j, bits) : 0u)
                        << "source memory row " << i << ", pixel " << j;
            const std::string noPadding(view.stride * 8 - size_t(view.width) * bits, '0');
            for (int row = 0; row < view.height; ++row)
                ASSERT_EQ(view.paddingBits(row), noPadding) << "memory row " << row;
        }
}

// A section with its own colour masks, made as a host makes one.
BitmapObject BitFieldSection(int width, int height, int bits, const DWORD (&masks)[3], BYTE *&pixels)
{
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info = {{sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bits), BI_BITFIELDS, 0, 0, 0, 0, 0},
              {masks[0], masks[1], masks[2]}};
    void *memory = nullptr;
    BitmapObject section(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &memory,
                                          nullptr, 0));
    pixels = static_cast<BYTE *>(memory);
    return section;
}

// A 5-6-5 picture used to come out as 5-5-5, every colour changed under a
// result of success: the new image now has the source's masks, while a
// plain source, and one whose masks are the default layout, still gets the
// default header.
TEST(Rotate90, KeepsTheColourMasksOfABitFieldSource)
{
    const struct {
        const char *name;
        int bits;
        DWORD masks[3];
    } cases[] = {
        {"5-6-5", 16, {0xF800, 0x07E0, 0x001F}},
        {"32 bits, blue and red swapped", 32, {0x000000FF, 0x0000FF00, 0x00FF0000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BYTE *pixels = nullptr;
        BitmapObject source = BitFieldSection(3, 2, c.bits, c.masks, pixels);
        ASSERT_TRUE(source && pixels);
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 3; ++x)
                WritePixel(pixels + row * ((3 * c.bits + 31) / 32 * 4), x, c.bits, PixelCode(1 + 3 * row + x, c.bits));
        ContextBuilder builder;
        builder.Image(source.release());

        ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
        const BitmapObject rotated(builder.context().image);
        DIBSECTION section = {};
        ASSERT_EQ(GetObjectA(rotated.get(), sizeof(section), &section), int(sizeof(section)));
        EXPECT_EQ(section.dsBmih.biCompression, DWORD(BI_BITFIELDS));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(section.dsBitfields[k], c.masks[k]) << "mask " << k;
        const SectionView view(rotated.get());
        EXPECT_EQ(ReadPixel(view.memoryRow(0), 1, c.bits), PixelCode(1, c.bits)) << "source row 0, pixel 0";
        EXPECT_EQ(ReadPixel(view.memoryRow(2), 0, c.bits), PixelCode(6, c.bits)) << "source row 1, pixel 2";
    }
    // The system describes a plain 16-bit section by its 5-5-5 masks, so
    // that is what a default header reads back as.
    const DWORD fiveFiveFive[3] = {0x7C00, 0x03E0, 0x001F};
    const DWORD eightEightEight[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int bits : {16, 32}) {
        const DWORD(&standard)[3] = bits == 16 ? fiveFiveFive : eightEightEight;
        TestSection plain(3, 2, bits);
        BYTE *pixels = nullptr;
        BitmapObject defaultMasks = BitFieldSection(3, 2, bits, standard, pixels);
        ASSERT_TRUE(defaultMasks);
        const struct {
            const char *name;
            HBITMAP image;
        } sources[] = {{"plain", plain.release()}, {"default masks", defaultMasks.release()}};
        for (const auto &source : sources) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + source.name);
            ContextBuilder builder;
            builder.Image(source.image);
            ASSERT_EQ(RunRotate(builder), KEL_RESULT_DONE);
            const BitmapObject rotated(builder.context().image);
            DIBSECTION section = {};
            ASSERT_EQ(GetObjectA(rotated.get(), sizeof(section), &section), int(sizeof(section)));
            if (section.dsBmih.biCompression == BI_BITFIELDS) {
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(section.dsBitfields[k], standard[k]) << "mask " << k;
            }
        }
    }
}

} // namespace

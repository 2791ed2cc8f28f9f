// The host's BMP reader and writer: every supported depth goes in and out
// with its pixels and colour table intact, and top-down files come in as
// bottom-up sections.
#include "bmp_file.h"
#include "host_process.h"
#include "image_file.h"
#include "test_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// A width of 9 makes the low depths end inside a byte: 9 bits at depth 1 and 36 bits at depth 4.
// The odd sizes therefore check partial bytes and row padding as well as whole pixels.
TEST(BmpFile, EveryDepthRoundTripsPixelsAndColours)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        ScratchDir scratch;
        // Up to 8 bits a pixel is an index, so the table has one entry for each possible value: 2,
        // 16 or 256. Deeper images pass an empty table, and the colour checks at the end are
        // skipped for them.
        const std::vector<RGBQUAD> table = bits <= 8 ? GreyRamp(1 << bits) : std::vector<RGBQUAD>();
        TestSection image(9, 7, bits, table);
        // Within one byte column the rows differ by multiples of 31, at most 186, so no two rows
        // hold the same value there even after the cast to BYTE. Swapped or repeated rows would
        // show.
        for (int y = 0; y < 7; ++y)
            for (size_t b = 0; b < size_t(9 * bits + 7) / 8; ++b)
                image.pictureRow(y)[b] = BYTE(31 * y + b);
        WriteImageFile(scratch.path("image.bmp"), image);

        LoadedImage loaded;
        std::string error;
        ASSERT_TRUE(LoadBmpFile(scratch.path("image.bmp"), loaded, error)) << error;
        // A palette is expected exactly for the depths that have a colour table.
        EXPECT_EQ(loaded.palette.get() != nullptr, bits <= 8);
        const BITMAPINFOHEADER header = SectionHeader(loaded.image.get());
        EXPECT_EQ(header.biWidth, 9);
        EXPECT_EQ(header.biHeight, 7) << "a bottom-up section";
        EXPECT_EQ(header.biBitCount, bits);
        // Given the size of a DIBSECTION, GetObjectA also fills dsBm.bmBits, the address of the
        // section's own pixels.
        DIBSECTION section = {};
        GetObjectA(loaded.image.get(), sizeof(section), &section);
        const BYTE *loadedBits = static_cast<const BYTE *>(section.dsBm.bmBits);
        // Bits after the last pixel of a row belong to no pixel; only pixel bits count.
        const size_t pixelBits = size_t(9) * bits;
        // Rows are compared in memory order. The loaded bits are stepped by the stride of the
        // source image, so this relies on both sections having rows of the same length.
        for (int row = 0; row < 7; ++row)
            for (size_t b = 0; b < (pixelBits + 7) / 8; ++b) {
                // At depth 1, byte 1 has 9 - 8 = 1 used bit, and 0xFF00 >> 1 cut to a byte is
                // 0x80, the leftmost pixel. At depth 4, byte 4 has 4 used bits and the mask is
                // 0xF0. A full byte gives 0xFF.
                const size_t used = pixelBits - 8 * b >= 8 ? 8 : pixelBits - 8 * b;
                const BYTE mask = BYTE(0xFF00 >> used);
                ASSERT_EQ(loadedBits[row * image.stride() + b] & mask, image.memoryRow(row)[b] & mask)
                    << row << "/" << b;
            }
        if (bits <= 8) {
            const std::vector<RGBQUAD> colors = ColorTableOf(loaded.image.get());
            ASSERT_EQ(colors.size(), table.size());
            EXPECT_EQ(std::memcmp(colors.data(), table.data(), table.size() * 4), 0);
            PALETTEENTRY last = {};
            // Reading the highest index also proves the palette's size: if the palette were
            // shorter, nothing would be copied and the entry would stay zero.
            GetPaletteEntries(loaded.palette.get(), (1 << bits) - 1, 1, &last);
            EXPECT_EQ(last.peRed, table.back().rgbRed);
        }
    }
}

TEST(BmpFile, TopDownFileBecomesABottomUpSection)
{
    // A 3 x 2 paletted file stored top-down (negative height), written by hand.
    const int32_t width = 3, height = -2;
    std::string bytes = "BM";
    // Appends the low bytes of the value in little-endian order, so put(1, 2) gives 01 00. The
    // height of -2 passes through uint32_t with its bits unchanged.
    auto put = [&bytes](uint32_t value, int size) { bytes.append(reinterpret_cast<const char *>(&value), size); };
    // The pixels start at 14 + 40 + 8 = 62, after both headers and two 4-byte colours; two rows of
    // 4 bytes bring the file to 70.
    put(14 + 40 + 8 + 8, 4), put(0, 4), put(14 + 40 + 8, 4);
    put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(8, 2), put(BI_RGB, 4), put(8, 4);
    put(0, 4), put(0, 4), put(2, 4), put(0, 4);
    put(0x00000000, 4), put(0x00FFFFFF, 4); // black, white
    // The explicit length keeps the zero bytes, at which a plain C string would end. Three pixels
    // take three bytes and the fourth pads the row to a multiple of four.
    bytes += std::string("\x01\x00\x00\x00", 4); // top row
    bytes += std::string("\x00\x01\x01\x00", 4); // bottom row
    ScratchDir scratch;
    WriteTextFile(scratch.path("top-down.bmp"), bytes);

    LoadedImage loaded;
    std::string error;
    ASSERT_TRUE(LoadBmpFile(scratch.path("top-down.bmp"), loaded, error)) << error;
    EXPECT_EQ(SectionHeader(loaded.image.get()).biHeight, 2);
    DIBSECTION section = {};
    GetObjectA(loaded.image.get(), sizeof(section), &section);
    const BYTE *rows = static_cast<const BYTE *>(section.dsBm.bmBits);
    const BYTE bottom[] = {0, 1, 1}, top[] = {1, 0, 0};
    EXPECT_EQ(std::memcmp(rows, bottom, 3), 0) << "the first row in memory is the bottom of the picture";
    EXPECT_EQ(std::memcmp(rows + section.dsBm.bmWidthBytes, top, 3), 0);
    const std::vector<RGBQUAD> colors = ColorTableOf(loaded.image.get());
    // The file declares two colours, but the section's table may be larger, so only a lower bound
    // is checked before indexing.
    ASSERT_GE(colors.size(), 2u);
    EXPECT_EQ(colors[0].rgbRed, 0);
    EXPECT_EQ(colors[1].rgbRed, 255);
}

TEST(BmpFile, TopDownSectionIsWrittenInPictureOrder)
{
    ScratchDir scratch;
    TestSection topDown(3, 2, 24, {}, true);
    // The two rows get different colours, so a file written upside down would return them
    // exchanged.
    WriteBgr(topDown.pixel(0, 0), {1, 2, 3});
    WriteBgr(topDown.pixel(0, 1), {4, 5, 6});
    WriteImageFile(scratch.path("out.bmp"), topDown);
    ImageFile file;
    ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), file));
    EXPECT_EQ(ReadBgr(file.pixel(0, 0)), (Bgr{1, 2, 3}));
    EXPECT_EQ(ReadBgr(file.pixel(0, 1)), (Bgr{4, 5, 6}));
}

TEST(BmpFile, RefusesMalformedFiles)
{
    ScratchDir scratch;
    TestSection image(4, 4, 24);
    WriteImageFile(scratch.path("good.bmp"), image);
    std::ifstream good(scratch.path("good.bmp"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());

    // Works on a fresh copy and replaces bytes one for one, so each patched case differs from the
    // good file in a single field. Offsets count from the start of the file: 14 bytes of file
    // header, then the info header, with the width at 18, the depth at 28 and the compression at
    // 30.
    auto patched = [&](size_t offset, const void *value, size_t size) {
        std::string copy = bytes;
        copy.replace(offset, size, static_cast<const char *>(value), size);
        return copy;
    };
    // At 24 bits a pixel, a row this wide needs about 3 * 2^30 bytes, more than a signed 32-bit
    // size can hold.
    const int32_t hugeWidth = 1 << 30;
    const uint16_t badDepth = 12;
    const uint32_t rle = BI_RLE8;
    const struct {
        const char *name;
        std::string contents;
    } cases[] = {
        {"truncated pixels", bytes.substr(0, bytes.size() - 5)},
        {"huge width", patched(18, &hugeWidth, 4)},
        {"unsupported depth", patched(28, &badDepth, 2)},
        {"compressed", patched(30, &rle, 4)},
        {"empty", ""},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        WriteTextFile(scratch.path("bad.bmp"), test.contents);
        LoadedImage loaded;
        std::string error;
        EXPECT_FALSE(LoadBmpFile(scratch.path("bad.bmp"), loaded, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(loaded.image);
    }
}

} // namespace

// Image formats through kelhost as a user meets them, with the test plug-in
// that paints nothing: each format out and back with its pixels, the 5-6-5
// and alpha masks kept, RLE8 input, and a picture of 12000 x 12000 pixels.
#include "tests/support/bmp_bytes.h"
#include "tests/support/byte_compare.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/test_section.h"
#include "win32/kernel_handle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

ProcessResult PassThrough(const std::string &input, const std::string &output,
                          const std::vector<std::string> &options = {})
{
    std::vector<std::string> args = {"run", TestPluginPath("fault_none"), "TEST_FILTER", input, "-o", output};
    args.insert(args.end(), options.begin(), options.end());
    return RunHost(args);
}

void MakeColourImage(const std::string &path)
{
    TestSection image(7, 5, 24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            WriteBgr(image.pixel(x, y), {BYTE(30 * x + 20), BYTE(40 * y + 10), BYTE(100 + 5 * x + 3 * y)});
    WriteImageFile(path, image);
}

TEST(HostFormats, EachFormatGoesOutAndBackWithItsPixels)
{
    const struct {
        const char *name;
        const char *extension;
        bool grey;
        std::vector<std::string> options;
        int tolerance;
    } cases[] = {
        {"8-bit PNG", ".png", true, {}, 0},
        {"24-bit PNG", ".png", false, {}, 0},
        {"8-bit TIFF", ".tif", true, {}, 0},
        {"24-bit TIFF", ".tiff", false, {}, 0},
        {"24-bit JPEG at quality 100", ".jpg", false, {"--quality", "100"}, 16},
        {"upper-case extension", ".PNG", false, {}, 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        const std::string input = scratch.path("in.bmp");
        if (test.grey)
            WriteGreyImageFile(input, 7, 5, [](int x, int y) { return BYTE(17 * x + 31 * y); });
        else
            MakeColourImage(input);
        const std::string middle = scratch.path(std::string("middle") + test.extension);
        const ProcessResult out = PassThrough(input, middle, test.options);
        ASSERT_EQ(out.exitCode, 0u) << out.err;
        EXPECT_NE(FileBytes(middle).substr(0, 2), "BM") << "written as a BMP";
        const ProcessResult back = PassThrough(middle, scratch.path("back.bmp"));
        ASSERT_EQ(back.exitCode, 0u) << back.err;

        ImageFile original, returned;
        ASSERT_TRUE(ReadImageFile(input, original));
        ASSERT_TRUE(ReadImageFile(scratch.path("back.bmp"), returned));
        ASSERT_EQ(returned.width(), 7);
        ASSERT_EQ(returned.height(), 5);
        ASSERT_EQ(returned.header.biBitCount, original.header.biBitCount);
        if (test.grey) {
            ASSERT_EQ(returned.colors.size(), 256u);
            EXPECT_TRUE(SameColors(returned.colors, original.colors)) << "the palette";
        }
        const int bytes = original.header.biBitCount / 8;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                for (int b = 0; b < bytes; ++b)
                    ASSERT_LE(std::abs(returned.pixel(x, y)[b] - original.pixel(x, y)[b]), test.tolerance)
                        << "pixel " << x << "," << y << " byte " << b << ": got " << int(returned.pixel(x, y)[b])
                        << " expected " << int(original.pixel(x, y)[b]);
    }
}

std::string PixelsOf(const std::string &file)
{
    const std::string bytes = FileBytes(file);
    uint32_t offset = 0;
    std::memcpy(&offset, bytes.data() + 10, 4);
    return bytes.substr(offset);
}

// What a BMP's header says about masks: its header size, compression and
// four masks (the alpha mask only in the larger headers).
struct MaskInfo {
    uint32_t headerSize, compression, red, green, blue, alpha;
};

MaskInfo MasksOf(const std::string &file)
{
    const std::string bytes = FileBytes(file);
    MaskInfo info = {};
    if (bytes.size() < 14 + 56)
        return info;
    std::memcpy(&info.headerSize, bytes.data() + 14, 4);
    std::memcpy(&info.compression, bytes.data() + 14 + 16, 4);
    std::memcpy(&info.red, bytes.data() + 14 + 40, 12);
    if (info.headerSize >= 56)
        std::memcpy(&info.alpha, bytes.data() + 14 + 52, 4);
    return info;
}

TEST(HostFormats, KeepsTheColourMasksOf565AndTheAlphaOf32Bits)
{
    ScratchDir scratch;
    BmpBytes rgb565{40, 3, 2, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {}, {}};
    rgb565.pixels = std::string("\x00\xF8\xE0\x07\x1F\x00\x00\x00\xFF\xFF\x10\x84\x01\x02\x00\x00", 16);
    BmpBytes rgba{108, 2, 2, 32, BI_BITFIELDS, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, {}};
    rgba.pixels = std::string("\x10\x20\x30\x00\x40\x50\x60\x80\x70\x80\x90\xC0\xA0\xB0\xC0\xFF", 16);
    WriteTextFile(scratch.path("565.bmp"), rgb565.Build());
    WriteTextFile(scratch.path("alpha.bmp"), rgba.Build());

    ASSERT_EQ(PassThrough(scratch.path("565.bmp"), scratch.path("565-out.bmp")).exitCode, 0u);
    const MaskInfo kept565 = MasksOf(scratch.path("565-out.bmp"));
    EXPECT_EQ(kept565.compression, DWORD(BI_BITFIELDS));
    EXPECT_EQ(kept565.red, 0xF800u);
    EXPECT_EQ(kept565.green, 0x07E0u);
    EXPECT_EQ(kept565.blue, 0x001Fu);
    EXPECT_EQ(PixelsOf(scratch.path("565-out.bmp")), rgb565.pixels);

    // Through PNG and back: the alpha bytes survive both ways.
    ASSERT_EQ(PassThrough(scratch.path("alpha.bmp"), scratch.path("alpha.png")).exitCode, 0u);
    ASSERT_EQ(PassThrough(scratch.path("alpha.png"), scratch.path("alpha-back.bmp")).exitCode, 0u);
    const MaskInfo keptAlpha = MasksOf(scratch.path("alpha-back.bmp"));
    EXPECT_EQ(keptAlpha.headerSize, 108u);
    EXPECT_EQ(keptAlpha.alpha, 0xFF000000u);
    EXPECT_EQ(keptAlpha.red, 0x00FF0000u);
    EXPECT_EQ(PixelsOf(scratch.path("alpha-back.bmp")), rgba.pixels);
}

TEST(HostFormats, ReadsRle8AsAPalettedImage)
{
    ScratchDir scratch;
    BmpBytes rle8{40, 4, 2, 8, BI_RLE8, {}, {{0, 0, 0, 0}, {10, 20, 30, 0}, {200, 100, 50, 0}}, {}};
    // Bottom row: 4 of index 1; top row: 2 of index 2, 2 of index 0; end.
    rle8.pixels = std::string("\x04\x01\x00\x00\x02\x02\x02\x00\x00\x01", 10);
    WriteTextFile(scratch.path("rle8.bmp"), rle8.Build());
    const ProcessResult result = PassThrough(scratch.path("rle8.bmp"), scratch.path("out.bmp"));
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
    EXPECT_EQ(out.header.biBitCount, 8);
    EXPECT_EQ(out.header.biCompression, DWORD(BI_RGB));
    const BYTE top[] = {2, 2, 0, 0}, bottom[] = {1, 1, 1, 1};
    EXPECT_TRUE(SameBytes(out.pictureRow(0), top, 4));
    EXPECT_TRUE(SameBytes(out.pictureRow(1), bottom, 4));
    ASSERT_GE(out.colors.size(), 3u);
    EXPECT_EQ(out.colors[2].rgbBlue, 200);
    EXPECT_EQ(out.colors[2].rgbRed, 50);
}

// A BMP header for width x height pixels, then a hole up to the file's last
// byte: a picture of any size that costs the test no disk writing.
void WriteSparseBmp(const std::string &path, int width, int height, uint16_t bits)
{
    const uint64_t pixels = uint64_t((width * bits + 31) / 32 * 4) * height;
    BmpBytes header{40, width, height, bits, BI_RGB, {}, {}, {}};
    std::string bytes = header.Build();
    const uint32_t fileSize = static_cast<uint32_t>(bytes.size() + pixels);
    std::memcpy(&bytes[2], &fileSize, 4);
    const KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(bytes.size() + pixels);
    SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN);
    SetEndOfFile(file.get());
}

// 12000 x 12000 at 24 bits: 432 MB of pixels, more than fits twice in the
// 2 GB a 32-bit program has without the large-address flag. The input is
// written sparse (a header, then a hole up to its last byte), so it costs
// the test no disk writing.
TEST(HostFormats, A12000By12000PictureGoesThroughPaintRed)
{
    ScratchDir scratch;
    const int side = 12000;
    const uint64_t pixels = uint64_t(side) * 3 * side;
    WriteSparseBmp(scratch.path("huge.bmp"), side, side, 24);
    const ProcessResult result = RunFilterInHost("EXMPL_RAINT_RED", scratch.path("huge.bmp"), scratch.path("red.bmp"),
                                                 {}, 120000);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0u) << result.err;

    const KernelHandle out(
        CreateFileA(scratch.path("red.bmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(out);
    LARGE_INTEGER size = {};
    GetFileSizeEx(out.get(), &size);
    EXPECT_EQ(uint64_t(size.QuadPart), 54 + pixels);
    // The first, a middle and the last pixel: blue 0, green kept (0), red 255.
    for (uint64_t at : {uint64_t(54), 54 + pixels / 2 / 3 * 3, 54 + pixels - 3}) {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(at);
        SetFilePointerEx(out.get(), position, nullptr, FILE_BEGIN);
        BYTE pixel[3] = {};
        DWORD got = 0;
        ReadFile(out.get(), pixel, 3, &got, nullptr);
        EXPECT_EQ(Bgr({pixel[0], pixel[1], pixel[2]}), (Bgr{0, 0, 255})) << "at byte " << at;
    }
}

// 30000 x 30000 at 32 bits needs 3.4 GB in one piece, which no 32-bit
// process has: one line saying so, status 2, nothing written.
TEST(HostFormats, APictureTooLargeForTheAddressSpaceIsRefusedOnOneLine)
{
    ScratchDir scratch;
    WriteSparseBmp(scratch.path("vast.bmp"), 30000, 30000, 32);
    const ProcessResult result = RunFilterInHost("EXMPL_RAINT_RED", scratch.path("vast.bmp"), scratch.path("out.bmp"));
    EXPECT_EQ(result.exitCode, 2u) << result.err;
    EXPECT_EQ(result.err, "kelhost: cannot make an image of 30000 x 30000 at 32 bits (3433 MB): not enough memory\n");
    EXPECT_FALSE(FileExists(scratch.path("out.bmp")));
}

} // namespace

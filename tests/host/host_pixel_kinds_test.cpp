// The pixel kinds that people's files come in, each written by the tests
// through the platform's codec, read by kelhost, written back in its own
// format and read again: grey at 1, 2, 4 and 16 bits, 16 bits a channel
// with and without alpha, CMYK. And the TIFFs this runtime cannot read,
// refused with a line that says why.
#include "tests/support/codec_file.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/png_bytes.h"
#include "tests/support/tiff_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 3;

struct Rgba {
    int r, g, b, a;
};

// Packs `value(x, y)` of `bits` bits per pixel into rows, first pixel in the
// highest bits for the sub-byte formats, little-endian for 16-bit samples.
CodecPicture Picture(const GUID &container, const GUID &format, int samples, int bits,
                     const std::function<unsigned(int x, int y, int sample)> &value)
{
    CodecPicture picture;
    picture.container = container;
    picture.format = format;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.stride = UINT((kWidth * samples * bits + 31) / 32 * 4);
    picture.rows.assign(size_t(picture.stride) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int s = 0; s < samples; ++s) {
                BYTE *row = picture.rows.data() + size_t(picture.stride) * y;
                const int at = (x * samples + s) * bits;
                const unsigned v = value(x, y, s);
                if (bits < 8)
                    row[at / 8] |= BYTE(v << (8 - bits - at % 8));
                else
                    for (int b = 0; b < bits / 8; ++b)
                        row[at / 8 + b] = BYTE(v >> (8 * b));
            }
    return picture;
}

// The colour of pixel (x, y), y from the top, of a BMP that kelhost wrote.
Rgba ColourAt(const ImageFile &image, int x, int y)
{
    const int bits = image.header.biBitCount;
    const BYTE *row = image.pictureRow(y);
    if (bits <= 8) {
        const unsigned index = (row[x * bits / 8] >> (8 - bits - x * bits % 8)) & ((1u << bits) - 1);
        const RGBQUAD c = index < image.colors.size() ? image.colors[index] : RGBQUAD{};
        return {c.rgbRed, c.rgbGreen, c.rgbBlue, 255};
    }
    const BYTE *p = row + x * bits / 8;
    return {p[2], p[1], p[0], bits == 32 ? p[3] : 255};
}

unsigned Level(int x, int y)
{
    return unsigned(40 * x + 45 * y + 5); // up to 255 on the 5 x 3 picture
}

struct PixelKindCase {
    const char *name;
    const char *extension;
    CodecPicture picture;
    int bitsRead; // the section's depth
    std::function<Rgba(int x, int y)> expected;
    int tolerance;
    std::string fileBytes = {}; // written as they are, in place of `picture`
};

// Grey samples of 16 bits whose two bytes differ, so that a reader that
// took the low byte shows: 0x199A and 0xE666 by turns.
unsigned UnequalBytes(int x, int y)
{
    return (x + y) % 2 ? 0xE666u : 0x199Au;
}

// A 16-bit sample narrowed to 8 bits by rounding, as a PNG's and a TIFF's
// are: 0x199A is 26, where its high byte is 25.
int Rounded(unsigned sample)
{
    return int((sample * 255u + 32767u) / 65535u);
}

// A 16-bit grey PNG made by hand: this runtime's encoder writes 16-bit
// samples in the order they are given, little-endian, where the format
// keeps them big-endian.
std::string UnequalBytesPng()
{
    std::string rows;
    for (int y = 0; y < kHeight; ++y) {
        rows += '\0'; // no filter
        for (int x = 0; x < kWidth; ++x)
            rows += {char(UnequalBytes(x, y) >> 8), char(UnequalBytes(x, y))};
    }
    return PngFile(kWidth, kHeight, 16, 0, rows);
}

// The same as a little-endian TIFF of one strip.
std::string UnequalBytesTiff()
{
    std::string strip;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            strip += {char(UnequalBytes(x, y)), char(UnequalBytes(x, y) >> 8)};
    return TiffBytes({{256, 3, 1, kWidth},                     // width
                      {257, 3, 1, kHeight},                    // height
                      {258, 3, 1, 16},                         // 16 bits a sample
                      {259, 3, 1, 1},                          // no compression
                      {262, 3, 1, 1},                          // grey, 0 black
                      {273, 4, 1, TiffDataOffset(9)},          // where the strip is
                      {277, 3, 1, 1},                          // one sample a pixel
                      {278, 3, 1, kHeight},                    // one strip
                      {279, 4, 1, uint32_t(strip.size())}},    // its size
                     "", strip);
}

std::vector<PixelKindCase> Cases()
{
    const GUID png = GUID_ContainerFormatPng, tiff = GUID_ContainerFormatTiff, jpeg = GUID_ContainerFormatJpeg;
    const auto grey = [](int v) { return Rgba{v, v, v, 255}; };
    return {
        {"1-bit grey PNG", ".png", Picture(png, GUID_WICPixelFormatBlackWhite, 1, 1,
                                           [](int x, int y, int) { return unsigned(x + y) % 2; }),
         1, [&](int x, int y) { return grey((x + y) % 2 * 255); }, 0},
        {"2-bit grey PNG", ".png", Picture(png, GUID_WICPixelFormat2bppGray, 1, 2,
                                           [](int x, int y, int) { return unsigned(x + 2 * y) % 4; }),
         4, [&](int x, int y) { return grey((x + 2 * y) % 4 * 85); }, 0},
        {"4-bit grey PNG", ".png", Picture(png, GUID_WICPixelFormat4bppGray, 1, 4,
                                           [](int x, int y, int) { return unsigned(3 * x + 5 * y) % 16; }),
         4, [&](int x, int y) { return grey((3 * x + 5 * y) % 16 * 17); }, 0},
        {"16-bit grey PNG", ".png", Picture(png, GUID_WICPixelFormat16bppGray, 1, 16,
                                            [](int x, int y, int) { return Level(x, y) * 257; }),
         8, [&](int x, int y) { return grey(int(Level(x, y))); }, 1},
        {"16-bit grey PNG, bytes unequal", ".png", {}, 8,
         [&](int x, int y) { return grey(Rounded(UnequalBytes(x, y))); }, 0, UnequalBytesPng()},
        {"16-bit grey TIFF, bytes unequal", ".tif", {}, 8,
         [&](int x, int y) { return grey(Rounded(UnequalBytes(x, y))); }, 0, UnequalBytesTiff()},
        {"48-bit RGB PNG", ".png", Picture(png, GUID_WICPixelFormat48bppRGB, 3, 16,
                                           [](int x, int y, int s) { return (s == 0 ? Level(x, y) : s == 1 ? 200u : 7u) * 257; }),
         24, [](int x, int y) { return Rgba{int(Level(x, y)), 200, 7, 255}; }, 1},
        {"64-bit RGBA PNG", ".png", Picture(png, GUID_WICPixelFormat64bppRGBA, 4, 16,
                                            [](int x, int y, int s) { return (s == 3 ? 255u - Level(x, y) : s == 0 ? 255u : 30u) * 257; }),
         32, [](int x, int y) { return Rgba{255, 30, 30, int(255 - Level(x, y))}; }, 1},
        {"48-bit RGB TIFF", ".tif", Picture(tiff, GUID_WICPixelFormat48bppRGB, 3, 16,
                                            [](int x, int y, int s) { return (s == 2 ? Level(x, y) : s == 1 ? 90u : 250u) * 257; }),
         24, [](int x, int y) { return Rgba{250, 90, int(Level(x, y)), 255}; }, 1},
        {"64-bit RGBA TIFF", ".tif", Picture(tiff, GUID_WICPixelFormat64bppRGBA, 4, 16,
                                             [](int x, int y, int s) { return (s == 3 ? Level(x, y) : 128u) * 257; }),
         32, [](int x, int y) { return Rgba{128, 128, 128, int(Level(x, y))}; }, 1},
        // Stored inverted (0 is full ink), as the codecs read CMYK JPEGs:
        // full magenta and yellow, no cyan or black.
        {"CMYK JPEG", ".jpg", Picture(jpeg, GUID_WICPixelFormat32bppCMYK, 4, 8,
                                      [](int, int, int s) { return s == 1 || s == 2 ? 0u : 255u; }),
         24, [](int, int) { return Rgba{255, 0, 0, 255}; }, 40},
    };
}

ProcessResult PassThrough(const std::string &input, const std::string &output)
{
    return RunHost({"run", TestPluginPath("fault_none"), "TEST_FILTER", input, "-o", output});
}

TEST(HostPixelKinds, EachKindIsReadAndWrittenBackWithItsPixels)
{
    for (const PixelKindCase &test : Cases()) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        const std::string input = scratch.path(std::string("in") + test.extension);
        const std::string back = scratch.path(std::string("back") + test.extension);
        if (test.fileBytes.empty())
            WriteCodecFile(input, test.picture);
        else
            WriteTextFile(input, test.fileBytes);
        const ProcessResult read = PassThrough(input, scratch.path("read.bmp"));
        ASSERT_EQ(read.exitCode, 0u) << read.err;
        const ProcessResult written = PassThrough(input, back);
        ASSERT_EQ(written.exitCode, 0u) << written.err;
        const ProcessResult again = PassThrough(back, scratch.path("again.bmp"));
        ASSERT_EQ(again.exitCode, 0u) << again.err;
        for (const char *name : {"read.bmp", "again.bmp"}) {
            SCOPED_TRACE(name);
            ImageFile image;
            ASSERT_TRUE(ReadImageFile(scratch.path(name), image));
            EXPECT_EQ(image.header.biBitCount, test.bitsRead);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const Rgba got = ColourAt(image, x, y), want = test.expected(x, y);
                    const int channels[][2] = {{got.r, want.r}, {got.g, want.g}, {got.b, want.b}, {got.a, want.a}};
                    for (const auto &c : channels)
                        ASSERT_LE(std::abs(c[0] - c[1]), test.tolerance)
                            << "pixel " << x << "," << y << ": got " << got.r << " " << got.g << " " << got.b << " "
                            << got.a << ", expected " << want.r << " " << want.g << " " << want.b << " " << want.a;
                }
        }
    }
}

std::string SmallJpeg()
{
    return CodecFileBytes(Picture(GUID_ContainerFormatJpeg, GUID_WICPixelFormat24bppBGR, 3, 8,
                                  [](int x, int, int s) { return unsigned(40 * x + 60 * s); }));
}

// A YCbCr TIFF whose one strip is a JPEG stream (compression 7), as
// scanners and cameras write them.
std::string JpegInTiff(const std::string &jpeg)
{
    const uint32_t samplesAt = TiffDataOffset(10), stripAt = samplesAt + 6;
    return TiffBytes({{256, 3, 1, kWidth},                  // width
                      {257, 3, 1, kHeight},                 // height
                      {258, 3, 3, samplesAt},               // 8 bits a sample
                      {259, 3, 1, 7},                       // JPEG compression
                      {262, 3, 1, 6},                       // YCbCr
                      {273, 4, 1, stripAt},                 // where the strip is
                      {277, 3, 1, 3},                       // three samples a pixel
                      {278, 3, 1, kHeight},                 // one strip
                      {279, 4, 1, uint32_t(jpeg.size())},   // its size
                      {284, 3, 1, 1}},                      // samples interleaved
                     std::string("\x08\0\x08\0\x08\0", 6), jpeg);
}

TEST(HostPixelKinds, FilesThisRuntimeCannotReadAreRefusedWithTheirReason)
{
    std::string truncated = CodecFileBytes(Picture(GUID_ContainerFormatJpeg, GUID_WICPixelFormat24bppBGR, 3, 8,
                                                   [](int x, int y, int) { return unsigned(x * y); }));
    truncated.resize(truncated.size() / 2);
    // The same small JPEG, its frame header made to declare 20000 x 20000.
    std::string vast = CodecFileBytes(Picture(GUID_ContainerFormatJpeg, GUID_WICPixelFormat24bppBGR, 3, 8,
                                              [](int x, int y, int) { return unsigned(x * y); }));
    const size_t frame = vast.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    vast.replace(frame + 5, 4, "\x4E\x20\x4E\x20", 4);
    // A small PNG whose header declares 20000 x 20000, its check value made
    // to match, so that only its length gives it away.
    std::string vastPng = CodecFileBytes(Picture(GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR, 3, 8,
                                                 [](int x, int y, int) { return unsigned(x * y); }));
    const size_t header = 12; // the signature, then the header chunk's length
    vastPng.replace(header + 4, 8, BigEndian32(20000) + BigEndian32(20000));
    vastPng.replace(header + 17, 4, BigEndian32(Crc32(vastPng.substr(header, 17))));
    const struct {
        const char *name;
        const char *file;
        std::string bytes;
        const char *says;
    } cases[] = {
        {"truncated JPEG", "cut.jpg", truncated, "damaged or truncated"},
        {"JPEG declaring 20000 x 20000", "vast.jpg", vast, "declares 20000 x 20000 pixels in "},
        {"PNG declaring 20000 x 20000", "vast.png", vastPng, "declares 20000 x 20000 pixels in "},
        {"no image at all", "notes.png", "just some text\n", "is not an image kelhost can read"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        WriteTextFile(scratch.path(test.file), test.bytes);
        const ProcessResult result = PassThrough(scratch.path(test.file), scratch.path("out.bmp"));
        EXPECT_EQ(result.exitCode, 2u);
        EXPECT_NE(result.err.find(test.says), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(FileExists(scratch.path("out.bmp")));
    }
}

// The pixels of a BMP, after its headers.
std::string BmpPixels(const std::string &bmp)
{
    if (bmp.size() < 14)
        return {};
    const uint32_t start = uint8_t(bmp[10]) | uint8_t(bmp[11]) << 8 | uint8_t(bmp[12]) << 16 | uint32_t(uint8_t(bmp[13])) << 24;
    return start <= bmp.size() ? bmp.substr(start) : std::string();
}

TEST(HostPixelKinds, AJpegCompressedTiffReadsAsItsJpeg)
{
    ScratchDir scratch;
    const std::string jpeg = SmallJpeg();
    WriteTextFile(scratch.path("scan.tif"), JpegInTiff(jpeg));
    WriteTextFile(scratch.path("scan.jpg"), jpeg);
    const ProcessResult tiff = PassThrough(scratch.path("scan.tif"), scratch.path("tiff.bmp"));
    const ProcessResult alone = PassThrough(scratch.path("scan.jpg"), scratch.path("jpeg.bmp"));
    ASSERT_EQ(tiff.exitCode, 0u) << tiff.err;
    ASSERT_EQ(alone.exitCode, 0u) << alone.err;
    const std::string pixels = BmpPixels(FileBytes(scratch.path("jpeg.bmp")));
    EXPECT_FALSE(pixels.empty());
    EXPECT_EQ(BmpPixels(FileBytes(scratch.path("tiff.bmp"))), pixels);
}

// A list of strip sizes that runs past the file's end, where one strip's
// size is all the picture needs: libtiff trims the list and reads the
// picture, as other readers do.
TEST(HostPixelKinds, ATiffWhoseStripSizesRunPastItsEndIsRead)
{
    ScratchDir scratch;
    WriteTextFile(scratch.path("cut.tif"), TiffWithStripSizesPastItsEnd());
    const ProcessResult result = PassThrough(scratch.path("cut.tif"), scratch.path("out.bmp"));
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_TRUE(FileExists(scratch.path("out.bmp")));
}

} // namespace

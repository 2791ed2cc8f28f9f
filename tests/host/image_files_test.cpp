// The host's image files, called directly: every depth through each format
// and back with its colours (and depth, masks and alpha where the format
// keeps them), the BMP forms other programs write, and malformed files.
#include "image_io/image_files.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/host_process.h"
#include "win32/com_ptr.h"
#include "win32/gdi_object.h"

#include <wincodec.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// In the order red, green, blue. Green has six bits, which tells this layout from 5-5-5.
const DWORD kMasks565[3] = {0xF800, 0x07E0, 0x001F};

// Not true greys: RGBQUAD starts with blue, so blue and green rise while red falls. Greys(4)[1] is
// blue 85, green 85, red 170. Red and blue therefore differ in each entry, and a swap of the two
// shows up. A count of 1 is handled apart because it would divide by zero.
std::vector<RGBQUAD> Greys(int count)
{
    std::vector<RGBQUAD> colors;
    for (int i = 0; i < count; ++i) {
        const BYTE level = static_cast<BYTE>(count == 1 ? 0 : i * 255 / (count - 1));
        colors.push_back({level, level, BYTE(255 - level), 0});
    }
    return colors;
}

// Every pixel's colour, top row first, whatever the section's depth.
std::vector<RGBQUAD> ColoursOf(HBITMAP image)
{
    BITMAP described = {};
    GetObjectA(image, sizeof(described), &described);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = described.bmWidth;
    // A negative height asks for the top row first, whichever way the section itself is stored.
    info.bmiHeader.biHeight = -described.bmHeight;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row is exactly width times 4 bytes, with no padding, so the vector of RGBQUAD
    // can take the rows directly. GDI turns indexes and bit fields into colours on the way.
    info.bmiHeader.biBitCount = 32;
    std::vector<RGBQUAD> colours(static_cast<size_t>(described.bmWidth) * described.bmHeight);
    MemoryDC dc;
    GetDIBits(dc.get(), image, 0, described.bmHeight, colours.data(), &info, DIB_RGB_COLORS);
    return colours;
}

// One trip through a file: the section to make, how to save it, and what must come back. Null
// `masks` leaves the section without bit fields of its own.
struct RoundTripCase {
    const char *name;
    int bits;
    const DWORD *masks;
    bool alpha;
    const char *extension;
    // Differs from `bits` where the format has no such depth: 5-6-5 in a PNG and 8-bit in a JPEG
    // both come back as 24.
    int depthBack;  // the depth the file keeps
    // 0 asks for exact colours. Any other value also switches the test to its smooth fill pattern.
    int tolerance;  // per colour channel
};

// Fills a section through its view, saves it, loads the file and compares the two. Colours are
// compared as GDI shows them, since the bytes cannot match where the depth has changed.
TEST(ImageFiles, EveryDepthGoesThroughEachFormatAndBack)
{
    const RoundTripCase cases[] = {
        {"1-bit BMP", 1, nullptr, false, ".bmp", 1, 0},
        {"4-bit BMP", 4, nullptr, false, ".bmp", 4, 0},
        {"8-bit BMP", 8, nullptr, false, ".bmp", 8, 0},
        {"5-5-5 BMP", 16, nullptr, false, ".bmp", 16, 0},
        {"5-6-5 BMP", 16, kMasks565, false, ".bmp", 16, 0},
        {"24-bit BMP", 24, nullptr, false, ".bmp", 24, 0},
        {"32-bit BMP", 32, nullptr, false, ".bmp", 32, 0},
        {"32-bit BMP with alpha", 32, nullptr, true, ".bmp", 32, 0},
        {"1-bit PNG", 1, nullptr, false, ".png", 1, 0},
        {"4-bit PNG", 4, nullptr, false, ".png", 4, 0},
        {"8-bit PNG", 8, nullptr, false, ".png", 8, 0},
        {"5-6-5 PNG", 16, kMasks565, false, ".png", 24, 0},
        {"24-bit PNG", 24, nullptr, false, ".png", 24, 0},
        {"32-bit PNG with alpha", 32, nullptr, true, ".png", 32, 0},
        {"8-bit TIFF", 8, nullptr, false, ".tif", 8, 0},
        {"24-bit TIFF", 24, nullptr, false, ".tiff", 24, 0},
        {"32-bit TIFF with alpha", 32, nullptr, true, ".tif", 32, 0},
        {"24-bit JPEG", 24, nullptr, false, ".jpg", 24, 40},
        {"8-bit JPEG", 8, nullptr, false, ".jpeg", 24, 40},
    };
    for (const RoundTripCase &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        std::string error;
        // 2, 16 or 256 entries, one for each index the depth can hold, so that any byte of the
        // fill pattern is a valid index. Deeper images have no table.
        const std::vector<RGBQUAD> table = test.bits <= 8 ? Greys(1 << test.bits) : std::vector<RGBQUAD>();
        BitmapObject image = CreateSection(9, 7, test.bits, test.masks, table.data(),
                                           static_cast<unsigned>(table.size()), error);
        ASSERT_TRUE(image) << error;
        SectionView view;
        // The view gives access to the section's own pixels: what the loop writes through it is
        // what SaveImageFile later reads from `image`.
        ASSERT_TRUE(ViewSection(image.get(), view));
        // Smooth for JPEG, whose losses grow at sharp edges; every byte different otherwise.
        for (int y = 0; y < 7; ++y)
            for (size_t b = 0; b < view.stride; ++b)
                view.pictureRow(y)[b] = test.tolerance != 0 ? BYTE(b * 5 + y * 9) : BYTE(37 * y + 11 * b + 3);
        const std::string path = scratch.path(std::string("image") + test.extension);
        SaveOptions options;
        // The result is dereferenced unchecked, so each extension in the table must be one that
        // FormatOfPath knows. JPEG and TIFF appear with both of their spellings.
        options.format = *FormatOfPath(path);
        options.alpha = test.alpha;
        // Keeps the JPEG losses small enough for the tolerance of 40.
        options.quality = 100;
        std::vector<std::string> notes;
        ASSERT_TRUE(SaveImageFile(path, image.get(), options, error, notes)) << error;
        // No note may be given for any of these saves. The text after << is evaluated only when
        // the check fails, so front() is never called on an empty vector.
        EXPECT_TRUE(notes.empty()) << notes.front();

        LoadedImage loaded;
        ASSERT_TRUE(LoadImageFile(path, loaded, error)) << error;
        SectionView back;
        ASSERT_TRUE(ViewSection(loaded.image.get(), back));
        EXPECT_EQ(back.width, 9);
        EXPECT_EQ(back.height, 7);
        // The loaded section must be stored bottom row first; pictureRow hides the difference from
        // the comparisons below.
        EXPECT_FALSE(back.topDown);
        EXPECT_EQ(back.bitsPerPixel, test.depthBack);
        // A palette comes with indexed images only.
        EXPECT_EQ(loaded.palette.get() != nullptr, test.depthBack <= 8);
        // The fill also writes the fourth byte of each 32-bit pixel, so the plain 32-bit BMP holds
        // non-zero values there and must still come back without alpha.
        EXPECT_EQ(loaded.alpha, test.alpha);
        // Only the 5-6-5 BMP gets here: the 5-5-5 case names no masks, and the PNG comes back at
        // 24 bits.
        if (test.masks != nullptr && test.depthBack == 16) {
            EXPECT_TRUE(back.bitFields);
            // The size is taken from the array because test.masks is a pointer, whose own size
            // would not cover the three masks.
            EXPECT_EQ(std::memcmp(back.masks, test.masks, sizeof(kMasks565)), 0)
                << std::hex << back.masks[0] << " " << back.masks[1] << " " << back.masks[2];
        }
        const std::vector<RGBQUAD> want = ColoursOf(image.get());
        const std::vector<RGBQUAD> got = ColoursOf(loaded.image.get());
        for (size_t i = 0; i < want.size(); ++i) {
            // The bytes are widened to int before the subtraction, so a difference can be
            // negative, and abs below sees its true size.
            const int d[3] = {got[i].rgbRed - want[i].rgbRed, got[i].rgbGreen - want[i].rgbGreen,
                              got[i].rgbBlue - want[i].rgbBlue};
            for (int channel : d)
                ASSERT_LE(std::abs(channel), test.tolerance)
                    << "pixel " << i % 9 << "," << i / 9 << " got " << int(got[i].rgbRed) << "/"
                    << int(got[i].rgbGreen) << "/" << int(got[i].rgbBlue) << " expected " << int(want[i].rgbRed)
                    << "/" << int(want[i].rgbGreen) << "/" << int(want[i].rgbBlue);
        }
        // The colour comparison leaves out the fourth byte, so alpha is compared here, straight
        // from both sections.
        if (test.alpha) {
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x)
                    ASSERT_EQ(back.pictureRow(y)[4 * x + 3], view.pictureRow(y)[4 * x + 3]) << x << "," << y;
        }
    }
}

// The indexes of an 8- or 4-bit section's picture, top row first.
std::vector<std::vector<int>> IndexesOf(HBITMAP image)
{
    SectionView view;
    std::vector<std::vector<int>> rows;
    // An empty result matches no expected picture, so a section that cannot be viewed fails the
    // comparison.
    if (!ViewSection(image, view))
        return rows;
    for (int y = 0; y < view.height; ++y) {
        rows.emplace_back();
        for (int x = 0; x < view.width; ++x) {
            // At 4 bits two pixels share a byte, the left one in the high half: 0x12 gives 1, then
            // 2. Every depth but 8 is read this way, so this is only for 8 and 4 bits.
            const BYTE byte = view.pictureRow(y)[view.bitsPerPixel == 8 ? x : x / 2];
            rows.back().push_back(view.bitsPerPixel == 8 ? byte : (x % 2 == 0 ? byte >> 4 : byte & 15));
        }
    }
    return rows;
}

// 0 when the section cannot be viewed; no test expects that depth.
int SectionHeaderBits(HBITMAP image)
{
    SectionView view;
    return ViewSection(image, view) ? view.bitsPerPixel : 0;
}

// Takes numbers because the data holds zero bytes, which would end a string literal passed as a C
// string. Each value must fit in a byte.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

struct BmpFormCase {
    const char *name;
    BmpBytes file;
    int bits;
    std::vector<std::vector<int>> indexes; // top row first
};

// Each file is built byte by byte, loaded, and compared index by index, which also shows that the
// loader keeps the depth and does not renumber the colours.
TEST(ImageFiles, ReadsTheBmpFormsOtherProgramsWrite)
{
    const std::vector<RGBQUAD> four = Greys(4);
    // Pixels that no run covers must come back as index 0: the move in the middle row leaves 0, 0
    // before its 3, 3, and the row ends in another 0.
    BmpBytes rle8{40, 5, 3, 8, BI_RLE8, {}, four, {}};
    // Bottom row: a run of 3 of index 1, runs of one 2 and one 3, end of line;
    // next: a move 2 right, a run of 2 of index 3, end of line; top row: a
    // literal 1, 2, 1 (padded to a whole word), end of picture.
    rle8.pixels = Bytes({3, 1, 1, 2, 1, 3, 0, 0, 0, 2, 2, 0, 2, 3, 0, 0, 0, 3, 1, 2, 1, 0, 0, 1});
    // The three literal pixels take the two bytes 0x30 and 0x20, the last half byte being filler.
    // Two bytes are already a whole word, so no further padding follows.
    BmpBytes rle4{40, 5, 2, 4, BI_RLE4, {}, four, {}};
    // Bottom row: a run of 5 alternating 1 and 2; top row: a literal 3, 0, 2 (padded), end.
    rle4.pixels = Bytes({5, 0x12, 0, 0, 0, 3, 0x30, 0x20, 0, 1});
    // A core header has no colour count: its table always has 256 entries at 8 bits.
    BmpBytes core{12, 3, 2, 8, BI_RGB, {}, Greys(256), PaddedRows({{0, 1, 2}, {3, 2, 1}})};
    // The height of -2 is what counts: the pixel rows are those of the core file above, but here
    // the first one stored is the top row, so the expected pictures are each other's mirror.
    BmpBytes topDown{40, 3, -2, 8, BI_RGB, {}, four, PaddedRows({{0, 1, 2}, {3, 2, 1}})};
    // Runs that reach the last pixel, with the end-of-picture mark left out.
    BmpBytes rleUnmarked{40, 3, 2, 8, BI_RLE8, {}, four, Bytes({3, 1, 0, 0, 2, 3, 1, 2})};
    const BmpFormCase cases[] = {
        {"RLE8", rle8, 8, {{1, 2, 1, 0, 0}, {0, 0, 3, 3, 0}, {1, 1, 1, 2, 3}}},
        {"RLE4", rle4, 4, {{3, 0, 2, 0, 0}, {1, 2, 1, 2, 1}}},
        {"core header", core, 8, {{3, 2, 1}, {0, 1, 2}}},
        {"top-down", topDown, 8, {{0, 1, 2}, {3, 2, 1}}},
        {"RLE8 without its end mark", rleUnmarked, 8, {{3, 3, 2}, {1, 1, 1}}},
    };
    for (const BmpFormCase &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        WriteTextFile(scratch.path("in.bmp"), test.file.Build());
        LoadedImage loaded;
        std::string error;
        ASSERT_TRUE(LoadImageFile(scratch.path("in.bmp"), loaded, error)) << error;
        EXPECT_EQ(SectionHeaderBits(loaded.image.get()), test.bits);
        EXPECT_EQ(IndexesOf(loaded.image.get()), test.indexes);
        // Entry 3 exists in both tables used here. With four colours it has red 0 and blue 255,
        // with 256 it has red 252 and blue 3, so swapped channels cannot pass.
        PALETTEENTRY last = {};
        ASSERT_EQ(GetPaletteEntries(loaded.palette.get(), 3, 1, &last), 1u);
        EXPECT_EQ(last.peRed, test.file.colors[3].rgbRed);
        EXPECT_EQ(last.peBlue, test.file.colors[3].rgbBlue);
    }
}

// Bit fields with an alpha mask that a section cannot keep (16-bit ARGB
// 1555 and 4444, 32-bit RGBA) come as 32-bit with their alpha, every
// channel scaled to 8 bits, rather than with the alpha dropped.
TEST(ImageFiles, ReadsBitFieldsWithAnAlphaMaskAs32BitWithAlpha)
{
    // Appends each value in memory order, low byte first on Windows, as a BMP stores it: 0xFC00
    // becomes 00 FC.
    const auto pixels16 = [](std::initializer_list<uint16_t> values) {
        std::string bytes;
        for (uint16_t value : values)
            bytes.append(reinterpret_cast<const char *>(&value), 2);
        return bytes;
    };
    // The masks stand in the order red, green, blue, alpha. In the 4444 case 0x8F84 splits into
    // alpha 8, red 15, green 8 and blue 4, which scale by 255/15 to 0x88FF8844. In the RGBA case
    // the bytes 44 33 22 11 form 0x11223344, whose lowest byte is alpha, so 0x44112233 is
    // expected.
    const struct {
        const char *name;
        BmpBytes file;
        std::vector<uint32_t> pixels; // 0xAARRGGBB, top row first
    } cases[] = {
        // Opaque red, clear green; over a top row of opaque blue, clear white.
        {"ARGB 1555", {108, 2, 2, 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F, 0x8000}, {},
                       pixels16({0xFC00, 0x03E0, 0x801F, 0x7FFF})},
         {0xFF0000FF, 0x00FFFFFF, 0xFFFF0000, 0x0000FF00}},
        // Levels 8 and 4 of 15 become 136 and 68.
        {"ARGB 4444", {124, 2, 1, 16, BI_BITFIELDS, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, pixels16({0x8F84, 0xF00F})},
         {0x88FF8844, 0xFF0000FF}},
        {"RGBA 8888, top-down", {108, 1, -2, 32, BI_BITFIELDS, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, {},
                                 Bytes({0x44, 0x33, 0x22, 0x11, 0x80, 0, 0, 0xFF})},
         {0x44112233, 0x80FF0000}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        WriteTextFile(scratch.path("in.bmp"), test.file.Build());
        LoadedImage loaded;
        std::string error;
        ASSERT_TRUE(LoadImageFile(scratch.path("in.bmp"), loaded, error)) << error;
        EXPECT_TRUE(loaded.alpha);
        SectionView view;
        ASSERT_TRUE(ViewSection(loaded.image.get(), view));
        ASSERT_EQ(view.bitsPerPixel, 32);
        // The pixels must be in the ordinary 32-bit layout and no longer in that of the file's
        // masks.
        EXPECT_FALSE(view.bitFields);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) {
                // The bytes lie as blue, green, red, alpha; read as one low-byte-first number they
                // give the 0xAARRGGBB of the table. The copy avoids reading a BYTE pointer as a
                // wider type.
                uint32_t pixel = 0;
                std::memcpy(&pixel, view.pictureRow(y) + 4 * x, 4);
                pixels.push_back(pixel);
            }
        EXPECT_EQ(pixels, test.pixels);
    }
}

// Frames of 4 x 2 indexes written through the imaging component itself, in
// a form kelhost never writes: 2-bit PNG, several GIF frames.
void EncodeIndexed(const std::string &path, const GUID &container, const GUID &format, unsigned bits,
                   const std::vector<std::vector<BYTE>> &frames)
{
    // Declared first and so destroyed last, after all the interface pointers below.
    ComLibrary com;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_IWICImagingFactory, reinterpret_cast<void **>(factory.put())));
    // Widens char by char, which is right for ASCII paths only.
    const std::wstring name(path.begin(), path.end());
    ASSERT_HRESULT_SUCCEEDED(factory->CreateStream(stream.put()));
    ASSERT_HRESULT_SUCCEEDED(stream->InitializeFromFilename(name.c_str(), GENERIC_WRITE));
    ASSERT_HRESULT_SUCCEEDED(factory->CreateEncoder(container, nullptr, encoder.put()));
    ASSERT_HRESULT_SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache));
    // Opaque 0xAARRGGBB values: black, red, green, blue. The test reads entry 1 back and expects
    // red.
    WICColor colors[4] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    ComPtr<IWICPalette> palette;
    ASSERT_HRESULT_SUCCEEDED(factory->CreatePalette(palette.put()));
    ASSERT_HRESULT_SUCCEEDED(palette->InitializeCustom(colors, 4));
    for (const std::vector<BYTE> &packed : frames) {
        ComPtr<IWICBitmapFrameEncode> frame;
        ComPtr<IPropertyBag2> options;
        ASSERT_HRESULT_SUCCEEDED(encoder->CreateNewFrame(frame.put(), options.put()));
        ASSERT_HRESULT_SUCCEEDED(frame->Initialize(options.get()));
        ASSERT_HRESULT_SUCCEEDED(frame->SetSize(4, 2));
        WICPixelFormatGUID granted = format;
        // The call overwrites its argument with the format the codec grants, which may be another
        // one. Hence the copy, and the comparison after it: without it, indexes packed for one
        // depth could be written as another.
        ASSERT_HRESULT_SUCCEEDED(frame->SetPixelFormat(&granted));
        ASSERT_TRUE(granted == format) << "the codec cannot write this depth";
        ASSERT_HRESULT_SUCCEEDED(frame->SetPalette(palette.get()));
        // Bytes for a row of four pixels, rounded up: 1 at 2 bits, 4 at 8 bits. Each frame must
        // therefore hold 2 or 8 bytes for its two rows.
        const UINT stride = (4 * bits + 7) / 8;
        ASSERT_HRESULT_SUCCEEDED(frame->WritePixels(2, stride, static_cast<UINT>(packed.size()),
                                                    const_cast<BYTE *>(packed.data())));
        // Each frame has to be committed before the next one is made and before the encoder's own
        // commit, which finishes the file.
        ASSERT_HRESULT_SUCCEEDED(frame->Commit());
    }
    ASSERT_HRESULT_SUCCEEDED(encoder->Commit());
}

TEST(ImageFiles, WidensTwoBitPicturesAndReadsTheFirstGifFrame)
{
    // 0x1B is 00 01 10 11 in bits, so 0 1 2 3, and 0xE4 is the reverse. The GIF's second frame is
    // all 1, so reading the wrong frame cannot give the expected picture.
    const struct {
        const char *name;
        const char *file;
        const GUID &container;
        const GUID &format;
        unsigned bits;
        std::vector<std::vector<BYTE>> frames; // rows top first, packed at `bits`
        int sectionBits;
    } cases[] = {
        // 2 bits a pixel: 0 1 2 3 / 3 2 1 0.
        {"2-bit PNG", "two.png", GUID_ContainerFormatPng, GUID_WICPixelFormat2bppIndexed, 2, {{0x1B, 0xE4}}, 4},
        {"two-frame GIF", "two.gif", GUID_ContainerFormatGif, GUID_WICPixelFormat8bppIndexed, 8,
         {{0, 1, 2, 3, 3, 2, 1, 0}, {1, 1, 1, 1, 1, 1, 1, 1}}, 8},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        EncodeIndexed(scratch.path(test.file), test.container, test.format, test.bits, test.frames);
        LoadedImage loaded;
        std::string error;
        ASSERT_TRUE(LoadImageFile(scratch.path(test.file), loaded, error)) << error;
        // The 2-bit picture must arrive in a 4-bit section with its index values unchanged, not
        // spread over the wider range.
        EXPECT_EQ(SectionHeaderBits(loaded.image.get()), test.sectionBits);
        const std::vector<std::vector<int>> expected = {{0, 1, 2, 3}, {3, 2, 1, 0}};
        EXPECT_EQ(IndexesOf(loaded.image.get()), expected);
        PALETTEENTRY entry = {};
        ASSERT_EQ(GetPaletteEntries(loaded.palette.get(), 1, 1, &entry), 1u);
        EXPECT_EQ(entry.peRed, 255);
        EXPECT_EQ(entry.peGreen, 0);
    }
}

// Nearly every case is a good file with one thing spoilt, so that the refusal can be put down to
// that one thing.
TEST(ImageFiles, RefusesMalformedFiles)
{
    const std::vector<RGBQUAD> four = Greys(4);
    // The rows are four bytes wide and need no padding, so the pixels take exactly 8 bytes.
    const std::string rows = PaddedRows({{0, 1, 2, 3}, {3, 2, 1, 0}});
    const BmpBytes good{40, 4, 2, 8, BI_RGB, {}, four, rows};
    // Changes a copy, so one case's damage never reaches the next. The result is the finished
    // bytes of the file.
    const auto with = [&good](auto change) {
        BmpBytes file = good;
        change(file);
        return file.Build();
    };
    // The offset 14 + 40 + 8 is 62, after two of the four colours, whose table runs from 54 to 70.
    // The literal 0, 9, 1, 2 promises nine pixels and brings two. The two runs of the RLE4 case, 2
    // and 2, fill only the bottom row. An RLE file may lack its end mark only if its runs reach
    // the last pixel, as in the forms test above.
    const struct {
        const char *name;
        std::string contents;
    } cases[] = {
        {"pixels at offset 0", with([](BmpBytes &f) { f.pixelOffset = 0; })},
        {"pixels inside the header", with([](BmpBytes &f) { f.pixelOffset = 20; })},
        {"pixels inside the colour table", with([](BmpBytes &f) { f.pixelOffset = 14 + 40 + 8; })},
        {"truncated pixels", good.Build().substr(0, good.Build().size() - 3)},
        {"huge width", with([](BmpBytes &f) { f.width = 1 << 30; })},
        {"unsupported depth", with([](BmpBytes &f) { f.bits = 12; })},
        {"RLE8 on 24 bits", with([](BmpBytes &f) { f.bits = 24, f.compression = BI_RLE8, f.colors.clear(); })},
        {"RLE8 cut in a literal", with([](BmpBytes &f) { f.compression = BI_RLE8, f.pixels = Bytes({0, 9, 1, 2}); })},
        // The bottom row and its end of line, then nothing: no run for the top row, no end mark.
        {"RLE8 ending between two runs",
         with([](BmpBytes &f) { f.compression = BI_RLE8, f.pixels = Bytes({4, 1, 0, 0}); })},
        {"RLE4 ending between two runs",
         with([](BmpBytes &f) { f.bits = 4, f.compression = BI_RLE4, f.pixels = Bytes({2, 0x12, 2, 0x21}); })},
        {"unknown header size", with([](BmpBytes &f) { f.headerSize = 44; })},
        {"empty", ""},
        {"not an image", "just some text, long enough to be read"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        WriteTextFile(scratch.path("bad.bmp"), test.contents);
        LoadedImage loaded;
        std::string error;
        // A refusal has three parts: false, a message for the user, and no image left in the
        // result.
        EXPECT_FALSE(LoadImageFile(scratch.path("bad.bmp"), loaded, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(loaded.image);
    }
}

} // namespace

// Reading a large PNG, JPEG, TIFF, GIF or lossy WebP holds the picture
// once, in the section: the libraries decode a row at a time straight
// into it (36 MB: 4000 x 3000 in colour, 12000 x 3000 for the GIF's 8
// bits). A lossless WebP is not held to it: libwebp's decoder keeps the
// whole picture at 32 bits of its own (2.3 times a 24-bit picture, measured).
// The limit allows the section and a tenth more, for the libraries' own
// rows and tables: a whole copy of the picture anywhere, of the file's 16
// bits a channel too, exceeds it. And a picture as large as the address
// space holds once still comes through.
#include "tests/support/codec_file.h"
#include "tests/support/host_process.h"
#include "tests/support/plugin_under_test.h"
#include "win32/kernel_handle.h"
#include "win32/wide_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A smooth picture, quick to encode, of three samples of `bits` bits a
// pixel, or for an 8-bit paletted one three times as wide.
CodecPicture Gradient(const GUID &format, int bits)
{
    const bool paletted = format == GUID_WICPixelFormat8bppIndexed;
    CodecPicture picture;
    picture.format = format;
    picture.width = paletted ? 3 * kWidth : kWidth;
    picture.height = kHeight;
    picture.stride = UINT(kWidth * 3 * bits / 8);
    for (UINT level = 0; paletted && level < 256; ++level)
        picture.palette.push_back(0xFF000000u | level << 16 | (255 - level) << 8 | level);
    picture.rows.resize(size_t(picture.stride) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (size_t i = 0; i < picture.stride; ++i)
            picture.rows[size_t(y) * picture.stride + i] = BYTE((i / 16 + y / 12) & 0xFF);
    return picture;
}

TEST(HostMemory, ReadingALargePictureHoldsItOnce)
{
    const struct {
        const char *name;
        const char *file;
        GUID container;
        GUID format;
        int bits;
        const char *converted; // made by kelhost from the file, for a format the system's codecs do not write
    } cases[] = {
        {"PNG, 8 bits a channel", "large.png", GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR, 8, nullptr},
        {"PNG, 16 bits a channel", "large.png", GUID_ContainerFormatPng, GUID_WICPixelFormat48bppRGB, 16, nullptr},
        {"JPEG", "large.jpg", GUID_ContainerFormatJpeg, GUID_WICPixelFormat24bppBGR, 8, nullptr},
        {"TIFF, 8 bits a channel", "large.tif", GUID_ContainerFormatTiff, GUID_WICPixelFormat24bppBGR, 8, nullptr},
        {"TIFF, 16 bits a channel", "large.tif", GUID_ContainerFormatTiff, GUID_WICPixelFormat48bppRGB, 16, nullptr},
        {"GIF", "large.gif", GUID_ContainerFormatGif, GUID_WICPixelFormat8bppIndexed, 8, nullptr},
        {"WebP, lossy", "large.png", GUID_ContainerFormatPng, GUID_WICPixelFormat24bppBGR, 8, "large.webp"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        CodecPicture file = Gradient(test.format, test.bits);
        file.container = test.container;
        WriteCodecFile(scratch.path(test.file), file);
        std::string read = scratch.path(test.file);
        if (test.converted != nullptr) {
            read = scratch.path(test.converted);
            const ProcessResult made = RunHost({"convert", scratch.path(test.file), "-o", read});
            ASSERT_EQ(made.exitCode, 0u) << made.err;
        }
        const ProcessResult result =
            RunProgramIn(std::string(), BuildOutputDir() + "read_peak.exe", {read});
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        std::istringstream figures(result.out);
        double growth = 0;
        double picture = 0;
        ASSERT_TRUE(figures >> growth >> picture) << result.out;
        EXPECT_EQ(picture, double(kWidth * 3) * kHeight);
        // The section's pages are all written: a growth below the picture
        // would mean the counters see nothing, and the limit nothing either.
        EXPECT_GE(growth, picture);
        EXPECT_LE(growth, picture * 1.1) << "grew " << growth / picture << " pictures";
    }
}

// The files kelhost may leave in `folder`, by name.
std::set<std::wstring> TemporaryFiles(const std::string &folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(WideText(folder + "\\kel*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The temporary folder of the programs this process starts, while it
// lives: one of the test's own, since the suite's other programs, which
// share the prefix's, write there meanwhile (a probe's report, once).
class ChildrenTemporaryFolder {
public:
    explicit ChildrenTemporaryFolder(const std::string &folder)
    {
        const DWORD length = GetEnvironmentVariableW(L"TMP", saved_, MAX_PATH);
        hadOne_ = length != 0 && length < MAX_PATH;
        CreateDirectoryW(WideText(folder).c_str(), nullptr);
        SetEnvironmentVariableW(L"TMP", WideText(folder).c_str());
    }
    ~ChildrenTemporaryFolder() { SetEnvironmentVariableW(L"TMP", hadOne_ ? saved_ : nullptr); }
    ChildrenTemporaryFolder(const ChildrenTemporaryFolder &) = delete;
    ChildrenTemporaryFolder &operator=(const ChildrenTemporaryFolder &) = delete;

private:
    wchar_t saved_[MAX_PATH] = {};
    bool hadOne_ = false;
};

// At 20000 x 20000 and 24 bits the section takes 1144 MB of address space,
// of which a 32-bit process has one run that holds it once: the JPEG comes
// through, and no temporary file is left.
TEST(HostMemory, APictureAsLargeAsTheAddressSpaceHoldsOnceComesThrough)
{
    constexpr int kSide = 20000;
    CodecPicture picture;
    picture.container = GUID_ContainerFormatJpeg;
    picture.width = picture.height = kSide;
    picture.stride = kSide * 3;
    picture.makeRow = [](int y, BYTE *row) {
        for (int x = 0; x < kSide; ++x, row += 3)
            row[0] = BYTE(x / 80), row[1] = BYTE(y / 80), row[2] = 128;
    };
    ScratchDir scratch;
    WriteCodecFile(scratch.path("vast.jpg"), picture);
    const std::string temporary = scratch.path("temporary");
    ProcessResult result;
    {
        const ChildrenTemporaryFolder own(temporary);
        result = RunHost({"convert", scratch.path("vast.jpg"), "-o", scratch.path("vast.bmp")}, 150000);
    }
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(TemporaryFiles(temporary), std::set<std::wstring>{});
    const KernelHandle file(CreateFileW(WideText(scratch.path("vast.bmp")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    for (int y : {0, 12345, kSide - 1})
        for (int x : {0, 9999, kSide - 1}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const unsigned long long at = 54 + (unsigned long long)(kSide - 1 - y) * picture.stride + x * 3ull;
            OVERLAPPED place = {};
            place.Offset = DWORD(at);
            place.OffsetHigh = DWORD(at >> 32);
            BYTE pixel[3] = {};
            DWORD got = 0;
            ASSERT_TRUE(ReadFile(file.get(), pixel, 3, &got, &place) && got == 3);
            EXPECT_LE(std::abs(pixel[0] - x / 80), 4);
            EXPECT_LE(std::abs(pixel[1] - y / 80), 4);
            EXPECT_LE(std::abs(pixel[2] - 128), 4);
        }
}

} // namespace

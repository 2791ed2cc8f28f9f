// What a picture carries beside its pixels, from input to output through
// kelhost, each piece read back through the codec: the resolution, a
// palette's transparency, the colour profile and the metadata blocks. What
// this system's codecs cannot write is named in a note, never lost without
// a word; --strip writes none of it.
#include "codec_file.h"
#include "host_process.h"
#include "png_bytes.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace {

constexpr int kWidth = 6;
constexpr int kHeight = 4;

CodecPicture PalettedPicture(double dpi)
{
    CodecPicture picture;
    picture.format = GUID_WICPixelFormat8bppIndexed;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.stride = 8;
    picture.dpi = dpi;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 8; ++x)
            picture.rows.push_back(BYTE((x + y) % 4));
    // Entry 0 fully transparent, entry 1 half: what a PNG's tRNS chunk holds.
    picture.palette = {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0xFF808080};
    return picture;
}

// The same with every entry opaque: no note on transparency is due.
CodecPicture OpaquePalettedPicture()
{
    CodecPicture picture = PalettedPicture(96);
    for (WICColor &entry : picture.palette)
        entry |= 0xFF000000;
    return picture;
}

// The system's own sRGB profile, which Windows and Wine both ship.
std::string SrgbProfile()
{
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring path = std::wstring(system) + L"\\spool\\drivers\\color\\sRGB Color Space Profile.icm";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes(64 * 1024, '\0');
    DWORD got = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, &bytes[0], DWORD(bytes.size()), &got, nullptr);
        CloseHandle(file);
    }
    bytes.resize(got);
    return bytes;
}

ProcessResult PassThrough(const std::string &input, const std::string &output, const std::vector<std::string> &more = {})
{
    std::vector<std::string> args = {"run", TestPluginPath("fault_none"), "TEST_FILTER", input, "-o", output};
    args.insert(args.end(), more.begin(), more.end());
    return RunHost(args);
}

bool Says(const ProcessResult &result, const std::string &text)
{
    return result.err.find(text) != std::string::npos;
}

// --strip from `in.png` (opaque, so that no note on its palette's
// transparency is due) to every output kelhost writes, by run and by
// convert: no profile, no more metadata blocks than the same picture without
// any gets in that format (a TIFF's directory is one), and no note of a loss
// that was asked for. BMP matters most: it is where kelhost names what it
// cannot keep.
void ExpectStrippedWithoutANote(const ScratchDir &scratch)
{
    WriteCodecFile(scratch.path("plain.png"), OpaquePalettedPicture());
    const struct {
        const char *verb;
        const char *output;
    } cases[] = {
        {"run", "stripped.png"},     {"run", "stripped.tif"},     {"run", "stripped.jpg"},
        {"run", "stripped.bmp"},     {"convert", "stripped.bmp"}, {"convert", "stripped.png"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(std::string(test.verb) + " to " + test.output);
        const std::string output = scratch.path(test.output);
        const ProcessResult stripped =
            std::string(test.verb) == "run"
                ? PassThrough(scratch.path("in.png"), output, {"--strip"})
                : RunHost({"convert", scratch.path("in.png"), "-o", output, "--strip"});
        ASSERT_EQ(stripped.exitCode, 0u) << stripped.err;
        EXPECT_EQ(stripped.err.find("note: '"), std::string::npos) << "a loss named, though none was asked for: " << stripped.err;
        const CodecFileInfo info = ReadCodecFileInfo(output);
        ASSERT_TRUE(info.read);
        EXPECT_TRUE(info.profiles.empty());
        const std::string plain = scratch.path("plain" + std::string(std::strrchr(test.output, '.')));
        ASSERT_EQ(RunHost({"convert", scratch.path("plain.png"), "-o", plain}).exitCode, 0u);
        EXPECT_EQ(info.metadataBlocks, ReadCodecFileInfo(plain).metadataBlocks);
    }
}

TEST(HostMetadata, TheResolutionIsKept)
{
    ScratchDir scratch;
    WriteCodecFile(scratch.path("in.png"), PalettedPicture(72));
    const struct {
        const char *output;
        std::vector<std::string> options;
        double dpi;
    } cases[] = {
        {"out.png", {}, 72},         {"out.tif", {}, 72},
        {"out.jpg", {}, 72},         {"out.bmp", {}, 72},
        {"stripped.png", {"--strip"}, 96}, {"stripped.bmp", {"--strip"}, 96},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.output);
        const ProcessResult result = PassThrough(scratch.path("in.png"), scratch.path(test.output), test.options);
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        const CodecFileInfo info = ReadCodecFileInfo(scratch.path(test.output));
        ASSERT_TRUE(info.read);
        EXPECT_NEAR(info.dpiX, test.dpi, 0.1);
        EXPECT_NEAR(info.dpiY, test.dpi, 0.1);
    }
    // And from kelhost's own BMP reader, onwards.
    const ProcessResult again = PassThrough(scratch.path("out.bmp"), scratch.path("again.png"));
    ASSERT_EQ(again.exitCode, 0u) << again.err;
    EXPECT_NEAR(ReadCodecFileInfo(scratch.path("again.png")).dpiX, 72, 0.1);
}

TEST(HostMetadata, APalettesTransparencyIsKeptWhereTheFormatHoldsIt)
{
    ScratchDir scratch;
    const CodecPicture picture = PalettedPicture(96);
    WriteCodecFile(scratch.path("in.png"), picture);
    for (const char *option : {"", "--strip"}) {
        SCOPED_TRACE(option);
        const ProcessResult result = PassThrough(scratch.path("in.png"), scratch.path("out.png"),
                                                 *option ? std::vector<std::string>{option} : std::vector<std::string>{});
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        const CodecFileInfo info = ReadCodecFileInfo(scratch.path("out.png"));
        ASSERT_GE(info.palette.size(), picture.palette.size());
        for (size_t i = 0; i < picture.palette.size(); ++i)
            EXPECT_EQ(info.palette[i], picture.palette[i]) << "entry " << i;
    }
    for (const char *output : {"out.tif", "out.bmp"}) {
        SCOPED_TRACE(output);
        const ProcessResult result = PassThrough(scratch.path("in.png"), scratch.path(output));
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_TRUE(Says(result, "kelhost: note: '" + scratch.path(output) + "' is opaque: a ")) << result.err;
    }
}

TEST(HostMetadata, ABatchPassesOnItsFilesNotes)
{
    ScratchDir scratch;
    WriteCodecFile(scratch.path("in.png"), PalettedPicture(96));
    const std::string outDir = scratch.path("out");
    const ProcessResult result = RunHost({"run", TestPluginPath("fault_none"), "TEST_FILTER", scratch.path("in.png"),
                                          "-O", outDir, "--format", "tif"});
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    // On standard error, as in a single run, with the file's name first.
    EXPECT_TRUE(Says(result, scratch.path("in.png") + ": note: '" + outDir + "\\in.tif' is opaque: a TIFF palette cannot hold"))
        << result.err;
    DeleteFileA((outDir + "\\in.tif").c_str());
    RemoveDirectoryA(outDir.c_str());
}

TEST(HostMetadata, TheColourProfileIsKeptOrTheLossIsNamed)
{
    const std::string profile = SrgbProfile();
    ASSERT_GT(profile.size(), 128u) << "the system's sRGB profile";
    ScratchDir scratch;
    WriteTextFile(scratch.path("in.png"),
                  WithPngChunks(CodecFileBytes(OpaquePalettedPicture()), {{"iCCP", std::string("sRGB\0\0", 6) + ZlibStored(profile)}}));
    ASSERT_EQ(ReadCodecFileInfo(scratch.path("in.png")).profiles, std::vector<std::string>{profile})
        << "the codec reads the fixture's profile";
    for (const char *output : {"out.png", "out.tif", "out.jpg", "out.bmp"}) {
        SCOPED_TRACE(output);
        const ProcessResult result = PassThrough(scratch.path("in.png"), scratch.path(output));
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        const bool kept = ReadCodecFileInfo(scratch.path(output)).profiles == std::vector<std::string>{profile};
        const bool named = Says(result, "kelhost: note: '" + scratch.path(output) + "' keeps no colour profile: ");
        EXPECT_TRUE(kept != named) << (kept ? "kept, and said lost: " : "lost: ") << result.err;
    }
    ExpectStrippedWithoutANote(scratch);
}

TEST(HostMetadata, MetadataBlocksAreKeptOrTheLossIsNamed)
{
    ScratchDir scratch;
    WriteTextFile(scratch.path("in.png"),
                  WithPngChunks(CodecFileBytes(OpaquePalettedPicture()), {{"tEXt", std::string("Author\0kelpo tests", 18)}}));
    const unsigned blocks = ReadCodecFileInfo(scratch.path("in.png")).metadataBlocks;
    ASSERT_GE(blocks, 1u) << "the codec reads the fixture's text chunk";
    const ProcessResult same = PassThrough(scratch.path("in.png"), scratch.path("out.png"));
    ASSERT_EQ(same.exitCode, 0u) << same.err;
    const bool kept = ReadCodecFileInfo(scratch.path("out.png")).metadataBlocks >= blocks;
    const bool named = Says(same, "kelhost: note: '" + scratch.path("out.png") + "' keeps none of the input's ");
    EXPECT_TRUE(kept != named) << (kept ? "kept, and said lost: " : "lost: ") << same.err;
    EXPECT_FALSE(Says(same, "own format")) << "the input's own format taken for another: " << same.err;

    const ProcessResult other = PassThrough(scratch.path("in.png"), scratch.path("out.tif"));
    ASSERT_EQ(other.exitCode, 0u) << other.err;
    EXPECT_TRUE(Says(other, "they are kept only in an output of the input's own format")) << other.err;
    ExpectStrippedWithoutANote(scratch);
}

} // namespace

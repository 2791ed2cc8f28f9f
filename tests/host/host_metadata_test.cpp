// What a picture carries beside its pixels, from input to output through
// kelhost, each piece read back through the codec: the resolution, a
// palette's transparency, the colour profile and the metadata blocks. What
// this system's codecs cannot write is named in a note, never lost without
// a word; --strip writes none of it.
#include "image_io/image_files.h"
#include "tests/support/codec_file.h"
#include "tests/support/host_process.h"
#include "tests/support/png_bytes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <cstring>

namespace {

// Builds small paletted PNGs, adds a resolution, transparency, a colour profile or a text chunk,
// and sends them through kelhost with a plug-in that leaves the picture alone. The output is then
// read back through the codec. Where a codec may be unable to write a piece, the tests accept
// either the piece or a note of its loss, but not both and not neither. Runs with --strip must
// drop the resolution, profile and metadata without such a note.
constexpr int kWidth = 6;
constexpr int kHeight = 4;

CodecPicture PalettedPicture(double dpi)
{
    CodecPicture picture;
    picture.format = GUID_WICPixelFormat8bppIndexed;
    picture.width = kWidth;
    picture.height = kHeight;
    // Six one-byte pixels are padded to a multiple of four. The loop below writes the padding too,
    // so rows holds 4 * 8 = 32 bytes.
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
    // If the file could not be opened, got is still 0 and the result is empty; the profile test
    // stops on that before using it.
    bytes.resize(got);
    return bytes;
}

// Extra options go after the output path. As the plug-in changes nothing, differences between
// input and output come from reading and writing.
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

// The resolution a file itself stores, as another program reads it: a PNG's
// pHYs and a BMP's pixels per metre (0 for none), a JPEG's JFIF density in
// dots per inch (0 when its unit says it gives only the pixels' aspect).
// Read from the bytes, since the codecs say 96 dpi for a file that has none.
double StoredDpi(const std::string &path)
{
    const std::string bytes = FileBytes(path);
    const auto number = [&bytes](size_t at, int size, bool big) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= uint32_t(BYTE(bytes[at + i])) << 8 * (big ? size - 1 - i : i);
        return value;
    };
    if (bytes.compare(0, 2, "BM") == 0)
        return number(38, 4, false) * 0.0254;
    const size_t phys = bytes.find("pHYs");
    if (bytes.compare(1, 3, "PNG") == 0)
        return phys == std::string::npos || bytes[phys + 12] != 1 ? 0 : number(phys + 4, 4, true) * 0.0254;
    const size_t jfif = bytes.find(std::string("JFIF\0", 5));
    if (jfif != std::string::npos)
        return bytes[jfif + 7] == 1 ? number(jfif + 8, 2, true) : 0;
    return -1;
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
    WriteCodecFile(scratch.path("in72.png"), PalettedPicture(72));
    WriteCodecFile(scratch.path("in300.png"), PalettedPicture(300));
    // The same PNG with its pHYs chunk (length, type, 9 bytes, check value) taken out.
    std::string bytes = FileBytes(scratch.path("in72.png"));
    const size_t phys = bytes.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    bytes.erase(phys - 4, 4 + 4 + 9 + 4);
    WriteTextFile(scratch.path("none.png"), bytes);
    ASSERT_EQ(StoredDpi(scratch.path("none.png")), 0);
    const struct {
        const char *input;
        const char *output;
        std::vector<std::string> options;
        double dpi;    // through the codec, which says 96 for none
        double stored; // in the file's own unit, as dots per inch; 0: none; -1: not looked at (TIFF)
    } cases[] = {
        {"in72.png", "out.png", {}, 72, 2835 * 0.0254},
        {"in72.png", "out.tif", {}, 72, -1},
        {"in72.png", "out.jpg", {}, 72, 72},
        {"in72.png", "out.bmp", {}, 72, 2835 * 0.0254},
        // 11811 pixels per metre are 299.9994 dpi: 300 in whole dots, not 299.
        {"in300.png", "out.png", {}, 300, 11811 * 0.0254},
        {"in300.png", "out.jpg", {}, 300, 300},
        {"in300.png", "out.bmp", {}, 300, 11811 * 0.0254},
        {"out.bmp", "again.jpg", {}, 300, 300},
        {"out.bmp", "again.png", {}, 300, 11811 * 0.0254},
        // None in, none out: not 96 dpi from nowhere.
        {"none.png", "out.png", {}, 96, 0},
        {"none.png", "out.jpg", {}, 96, 0},
        {"none.png", "out.bmp", {}, 96, 0},
        {"in72.png", "stripped.png", {"--strip"}, 96, 0},
        {"in72.png", "stripped.bmp", {"--strip"}, 96, 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(std::string(test.input) + " -> " + test.output);
        const ProcessResult result = PassThrough(scratch.path(test.input), scratch.path(test.output), test.options);
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        const CodecFileInfo info = ReadCodecFileInfo(scratch.path(test.output));
        ASSERT_TRUE(info.read);
        EXPECT_NEAR(info.dpiX, test.dpi, 0.1);
        EXPECT_NEAR(info.dpiY, test.dpi, 0.1);
        if (test.stored >= 0) {
            EXPECT_NEAR(StoredDpi(scratch.path(test.output)), test.stored, 1e-6);
        }
    }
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
    // A TIFF's colour map has no opacities: its pixels keep theirs as alpha.
    const ProcessResult tiff = PassThrough(scratch.path("in.png"), scratch.path("out.tif"));
    ASSERT_EQ(tiff.exitCode, 0u) << tiff.err;
    EXPECT_FALSE(Says(tiff, "is opaque")) << tiff.err;
    for (const char *output : {"out.jpg", "out.bmp"}) {
        SCOPED_TRACE(output);
        const ProcessResult result = PassThrough(scratch.path("in.png"), scratch.path(output));
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_TRUE(Says(result, "kelhost: note: '" + scratch.path(output) + "' is opaque: a ")) << result.err;
    }
}

// How often `text` stands in `within`.
size_t Occurrences(const std::string &within, const std::string &text)
{
    size_t count = 0;
    for (size_t at = within.find(text); at != std::string::npos; at = within.find(text, at + 1))
        ++count;
    return count;
}

TEST(HostMetadata, ABatchPassesOnItsFilesNotesEachOnce)
{
    ScratchDir scratch;
    for (const char *name : {"a.png", "b.png", "c.png"})
        WriteCodecFile(scratch.path(name), PalettedPicture(96));
    const std::string outDir = scratch.path("out");
    const std::string opaque = "is opaque: a BMP palette cannot hold the input's transparency";
    const std::string unchanged = "TEST_FILTER left the picture unchanged";
    const std::vector<std::string> filter = {"run", TestPluginPath("fault_none"), "TEST_FILTER"};
    struct Note {
        std::string line; // on standard error, once
        std::string text; // the summary's note with --json
    };
    const struct {
        const char *name;
        std::vector<std::string> verb;
        std::vector<std::string> inputs;
        std::vector<Note> notes;
    } cases[] = {
        // As in a single run, with the file's name first.
        {"one file",
         filter,
         {"a.png"},
         {{scratch.path("a.png") + ": note: " + unchanged, unchanged},
          {scratch.path("a.png") + ": note: '" + outDir + "\\a.bmp' " + opaque, "'" + outDir + "\\a.bmp' " + opaque}}},
        // Once for the batch, with the first file in the batch's order.
        {"three files",
         filter,
         {"b.png", "a.png", "c.png"},
         {{"note (in 3 files, first " + scratch.path("b.png") + "): " + unchanged, unchanged},
          {"note (in 3 files, first " + scratch.path("b.png") + "): its output " + opaque, "its output " + opaque}}},
        {"three files converted",
         {"convert"},
         {"c.png", "a.png", "b.png"},
         {{"note (in 3 files, first " + scratch.path("c.png") + "): its output " + opaque, "its output " + opaque}}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> args = test.verb;
        for (const std::string &input : test.inputs)
            args.push_back(scratch.path(input));
        args.insert(args.end(), {"-O", outDir, "--format", "bmp", "-j", "2"});
        const ProcessResult result = RunHost(args);
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        nlohmann::json expected = nlohmann::json::array();
        for (const Note &note : test.notes) {
            EXPECT_EQ(Occurrences(result.err, note.line), 1u) << result.err;
            expected.push_back(
                {{"note", note.text}, {"files", test.inputs.size()}, {"first", scratch.path(test.inputs.front())}});
        }
        EXPECT_EQ(Occurrences(result.err, "note"), test.notes.size()) << "no other note: " << result.err;
        args.push_back("--json");
        const ProcessResult json = RunHost(args);
        ASSERT_EQ(json.exitCode, 0u) << json.err;
        const std::vector<std::string> lines = OutputLines(json.out);
        ASSERT_EQ(lines.size(), test.inputs.size() + 1) << json.out;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(nlohmann::json::parse(lines[i])["messages"], nlohmann::json::array()) << lines[i];
        EXPECT_EQ(nlohmann::json::parse(lines.back())["summary"]["notes"], expected) << lines.back();
        EXPECT_EQ(json.err, "") << "the notes are in the summary";
        for (const std::string &input : test.inputs)
            DeleteFileA((outDir + "\\" + input.substr(0, 1) + ".bmp").c_str());
    }
    RemoveDirectoryA(outDir.c_str());
}

// The profiles of a written file: the system's codec reads them from a PNG
// and a TIFF, and the host's own reader from a JPEG or a BMP, where this
// Wine's codec shows none.
std::vector<std::string> ProfilesReadBack(const std::string &path)
{
    const std::string extension = path.size() < 4 ? std::string() : path.substr(path.size() - 4);
    if (extension != ".jpg" && extension != ".bmp")
        return ReadCodecFileInfo(path).profiles;
    LoadedImage loaded;
    std::string error;
    EXPECT_TRUE(LoadImageFile(path, loaded, error)) << error;
    return loaded.metadata.profiles;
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
        const bool kept = ProfilesReadBack(scratch.path(output)) == std::vector<std::string>{profile};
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

// '-' as kelhost's input and `-o -` as its output, through real pipes: what
// comes out on standard output is the very file that the same run writes to
// disk and nothing else, what goes in is read as the file would be, and the
// command lines where '-' cannot stand are turned down in one line.
#include "tests/support/codec_file.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 9;
constexpr int kHeight = 7;

BYTE Level(int x, int y)
{
    return BYTE(1 + x + 12 * y);
}

// The inputs every case may use: a grey BMP, its PNG, and a PNG that
// carries a text chunk, a metadata block.
void WriteInputs(const ScratchDir &scratch)
{
    WriteGreyImageFile(scratch.path("in.bmp"), kWidth, kHeight, Level);
    const ProcessResult png = RunHost({"convert", scratch.path("in.bmp"), "-o", scratch.path("in.png")});
    ASSERT_EQ(png.exitCode, 0u) << png.err;
    CodecPicture picture;
    picture.format = GUID_WICPixelFormat8bppGray;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.stride = 12;
    picture.rows.assign(picture.stride * kHeight, 0x40);
    WriteTextFile(scratch.path("texted.png"),
                  WithPngChunks(CodecFileBytes(picture), {{"tEXt", std::string("Author\0kelpo tests", 18)}}));
}

// "@NAME" is that file in the scratch folder, "PLUGIN" the plug-in under test.
std::vector<std::string> Expand(const ScratchDir &scratch, const std::vector<std::string> &args)
{
    std::vector<std::string> expanded;
    for (const std::string &arg : args)
        expanded.push_back(arg == "PLUGIN" ? PluginPath() : arg[0] == '@' ? scratch.path(arg.substr(1)) : arg);
    return expanded;
}

struct StreamCase {
    const char *name;
    const char *input; // the scratch file fed to standard input; null: none
    std::vector<std::string> args;
    std::vector<std::string> sameWithFiles; // writes @ref.*, which the case's output must equal
    const char *outputFile;                 // the case's output when not standard output
    const char *errorHas;                   // a piece of what standard error must say; "" for nothing
};

const StreamCase kStreamCases[] = {
    {"a PNG in, a BMP out", "in.png", {"convert", "-", "--format", "bmp", "-o", "-"},
     {"convert", "@in.png", "-o", "@ref.bmp"}, nullptr, ""},
    {"a BMP in, a file out", "in.bmp", {"convert", "-", "-o", "@out.png"}, {"convert", "@in.bmp", "-o", "@ref.png"},
     "out.png", ""},
    {"a file in, a JPEG out", nullptr, {"convert", "@in.bmp", "--format", "jpg", "-o", "-"},
     {"convert", "@in.bmp", "-o", "@ref.jpg"}, nullptr, ""},
    {"a chain, in and out", "in.bmp",
     {"run", "PLUGIN", "EXMPL_RAINT_COLOR+EXMPL_ROT_90_DEG", "-", "--select", "2,1,4,3", "--param", "0=44",
      "--format", "tif", "-o", "-"},
     {"run", "PLUGIN", "EXMPL_RAINT_COLOR+EXMPL_ROT_90_DEG", "@in.bmp", "--select", "2,1,4,3", "--param", "0=44",
      "-o", "@ref.tif"},
     nullptr, ""},
    // The plug-in's box goes to standard error; the picture has no file name.
    {"a message box beside the picture", "in.bmp", {"run", "PLUGIN", "EXMPL_NEW_PAL_IMG", "-", "--format", "png", "-o", "-"},
     {"run", "PLUGIN", "EXMPL_NEW_PAL_IMG", "@in.bmp", "-o", "@ref.png"}, nullptr, "[File Name] \n"},
    // Only a decoder made from the bytes kept tells the blocks' format.
    {"metadata blocks read from memory", "texted.png", {"convert", "-", "--format", "tif", "-o", "-"},
     {"convert", "@texted.png", "-o", "@ref.tif"}, nullptr,
     "'standard output' keeps none of the input's 1 metadata blocks (EXIF, XMP, IPTC and the like): they are kept "
     "only in an output of the input's own format"},
};

TEST(HostStandardStreams, WhatGoesThroughIsTheFileThatTheSameRunWrites)
{
    ScratchDir scratch;
    WriteInputs(scratch);
    for (const StreamCase &test : kStreamCases) {
        SCOPED_TRACE(test.name);
        const ProcessResult reference = RunHost(Expand(scratch, test.sameWithFiles));
        ASSERT_EQ(reference.exitCode, 0u) << reference.err;
        const std::string input = test.input != nullptr ? FileBytes(scratch.path(test.input)) : std::string();
        const ProcessResult result = RunHostWithInput(Expand(scratch, test.args), input);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        const std::string &referenceName = test.sameWithFiles.back();
        const std::string expected = FileBytes(scratch.path(referenceName.substr(1)));
        ASSERT_FALSE(expected.empty());
        if (test.outputFile != nullptr) {
            EXPECT_EQ(FileBytes(scratch.path(test.outputFile)), expected);
            EXPECT_EQ(result.out, "");
        } else {
            EXPECT_EQ(result.out.size(), expected.size());
            EXPECT_TRUE(result.out == expected) << "standard output is not the file the same run writes";
        }
        if (*test.errorHas == '\0')
            EXPECT_EQ(result.err, "");
        else
            EXPECT_NE(result.err.find(test.errorHas), std::string::npos) << result.err;
    }
}

// Beyond matching a file run: the pixels that came out are the input's.
TEST(HostStandardStreams, APngThroughPipesComesOutAsTheSameBmpPixels)
{
    ScratchDir scratch;
    WriteInputs(scratch);
    const ProcessResult result =
        RunHostWithInput({"convert", "-", "--format", "bmp", "-o", "-"}, FileBytes(scratch.path("in.png")));
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    WriteTextFile(scratch.path("out.bmp"), result.out);
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
    ASSERT_EQ(out.width(), kWidth);
    ASSERT_EQ(out.height(), kHeight);
    ASSERT_EQ(out.header.biBitCount, 8);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(out.colors[*out.pixel(x, y)].rgbGreen, Level(x, y)) << x << "," << y;
}

struct RefusedCase {
    const char *name;
    const char *input; // fed to standard input
    std::vector<std::string> args;
    const char *errorHas;
};

const RefusedCase kRefusedCases[] = {
    {"an empty standard input", "", {"convert", "-", "-o", "@out.png"}, "standard input is empty"},
    {"no picture on standard input", "not a picture", {"convert", "-", "-o", "@out.png"},
     "'standard input' is not an image kelhost can read"},
    {"-o - without --format", "", {"convert", "@in.bmp", "-o", "-"},
     "-o - (standard output) needs its format named: --format bmp, png, jpg, tif, gif or webp"},
    {"run -o - without --format", "", {"run", "PLUGIN", "EXMPL_ROT_90_DEG", "@in.bmp", "-o", "-"},
     "-o - (standard output) needs its format named"},
    {"two '-'", "", {"convert", "-", "-", "-o", "@out.png"}, "'-' (standard input) can be read only once"},
    {"'-' with -O", "", {"convert", "-", "-O", "@folder"}, "'-' (standard input) is one picture: it goes with -o"},
    {"'-' in a batch", "", {"run", "PLUGIN", "EXMPL_ROT_90_DEG", "@in.bmp", "-", "-O", "@folder"},
     "'-' (standard input) is one picture: it goes with -o"},
    {"-o - with -O", "", {"run", "PLUGIN", "EXMPL_ROT_90_DEG", "@in.bmp", "-o", "-", "-O", "@folder"},
     "-o and -O cannot be used together"},
    {"--format with -o FILE", "", {"convert", "@in.bmp", "--format", "png", "-o", "@out.bmp"},
     "--format goes with -O or -o -"},
};

TEST(HostStandardStreams, WhereDashCannotStandOneLineSaysWhy)
{
    ScratchDir scratch;
    WriteInputs(scratch);
    for (const RefusedCase &test : kRefusedCases) {
        SCOPED_TRACE(test.name);
        const ProcessResult result = RunHostWithInput(Expand(scratch, test.args), test.input);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 2u) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(OutputLines(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(test.errorHas), std::string::npos) << result.err;
        EXPECT_FALSE(FileExists(scratch.path("out.png")));
        EXPECT_FALSE(FileExists(scratch.path("folder")));
    }
}

} // namespace

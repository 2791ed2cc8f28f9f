// `kelhost convert`: every format read to every format written, with no
// plug-in; -O keeps each input's format unless --format names one, and makes
// its folder; the command lines it turns down.
#include "tests/support/codec_file.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"

#include <gtest/gtest.h>

namespace {

// Nine one-byte pixels do not fill a multiple of four, so each row of an 8-bit BMP carries three
// bytes of padding, and width and stride cannot be mixed up unnoticed. Height differs from width,
// so the size checks would catch a picture turned on its side.
constexpr int kWidth = 9;
constexpr int kHeight = 7;

// Gives all 63 pixels a level of their own: 3 * y is at most 18, less than one step of 25 in x, so
// a moved, mirrored or swapped pixel changes the comparison. The largest value is 25 * 8 + 3 * 6 =
// 218, which still fits a BYTE; a larger picture could wrap.
BYTE Level(int x, int y)
{
    return BYTE(25 * x + 3 * y);
}

// The grey picture as a GIF, made by the system's codec.
void WriteGreyGif(const std::string &path)
{
    CodecPicture picture;
    picture.container = GUID_ContainerFormatGif;
    picture.format = GUID_WICPixelFormat8bppIndexed;
    picture.width = kWidth;
    picture.height = kHeight;
    // The loop below pushes the rows with no padding between them, so the stride has to equal the
    // width.
    picture.stride = kWidth;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.rows.push_back(Level(x, y));
    // Entry n is the opaque grey n, so an index is also its grey level: 25 becomes 0xFF191919.
    // That is what lets GreyLevels be compared directly with ExpectedLevels.
    for (UINT level = 0; level < 256; ++level)
        picture.palette.push_back(0xFF000000u | level << 16 | level << 8 | level);
    WriteCodecFile(path, picture);
}

// The grey level of every pixel of a file, read back as a BMP that kelhost
// converts it to: what another program opening the file would see.
std::vector<BYTE> GreyLevels(const ScratchDir &scratch, const std::string &file)
{
    // One fixed name, overwritten by each call, so a test must not use it for a file of its own.
    const std::string bmp = scratch.path("readback.bmp");
    const ProcessResult back = RunHost({"convert", file, "-o", bmp});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a vector.
    EXPECT_EQ(back.exitCode, 0u) << back.err;
    ImageFile image;
    std::vector<BYTE> levels;
    // An unreadable file gives an empty list, which never equals the 63 expected levels, so the
    // caller's comparison fails too.
    if (!ReadImageFile(bmp, image))
        return levels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const BYTE *pixel = image.pixel(x, y);
            // An 8-bit pixel is an index to be looked up in the colour table; otherwise the bytes
            // run blue, green, red and pixel[1] is green. In a grey picture the green value is the
            // level itself.
            levels.push_back(image.header.biBitCount == 8 ? image.colors[*pixel].rgbGreen : pixel[1]);
        }
    return levels;
}

// Lists the levels row by row, x fastest, in the same order as GreyLevels: 0, 25, 50 up to 200,
// then 3, 28 and so on. The two loops must keep the same order.
std::vector<BYTE> ExpectedLevels()
{
    std::vector<BYTE> levels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            levels.push_back(Level(x, y));
    return levels;
}

// Runs 25 conversions, five sources by five targets. The targets keep their names from source to
// source, so from the second source on each conversion also has to replace an existing file.
TEST(HostConvert, EveryFormatReadToEveryFormatWritten)
{
    const char *sources[] = {"in.bmp", "in.png", "in.tif", "in.gif", "in.jpg"};
    const char *targets[] = {"out.bmp", "out.png", "out.tif", "out.gif", "out.jpg"};
    ScratchDir scratch;
    WriteGreyImageFile(scratch.path("in.bmp"), kWidth, kHeight, Level);
    WriteGreyGif(scratch.path("in.gif"));
    // kelhost makes these three inputs itself from the BMP. ASSERT ends the test if one fails,
    // since the pairs below would have no source to read.
    for (const char *made : {"in.png", "in.tif", "in.jpg"}) {
        const ProcessResult result = RunHost({"convert", scratch.path("in.bmp"), "-o", scratch.path(made)});
        ASSERT_EQ(result.exitCode, 0u) << made << ": " << result.err;
    }
    for (const char *source : sources) {
        for (const char *target : targets) {
            SCOPED_TRACE(std::string(source) + " -> " + target);
            const std::string output = scratch.path(target);
            const ProcessResult result = RunHost({"convert", scratch.path(source), "-o", output});
            ASSERT_EQ(result.exitCode, 0u) << result.err;
            // The output is opened by the system's codec, not by kelhost, so a file that only
            // kelhost can read back does not pass.
            const CodecFileInfo info = ReadCodecFileInfo(output);
            ASSERT_TRUE(info.read) << "the output is no image the codec reads";
            EXPECT_EQ(info.width, UINT(kWidth));
            EXPECT_EQ(info.height, UINT(kHeight));
            // JPEG on either side changes levels slightly, in.jpg having lost them already when it
            // was made. That leaves 9 of the 25 pairs with only their type of reader and size
            // checked, and 16 compared pixel by pixel.
            const bool lossy = std::string(source).find(".jpg") != std::string::npos ||
                               std::string(target).find(".jpg") != std::string::npos;
            if (!lossy) {
                EXPECT_EQ(GreyLevels(scratch, output), ExpectedLevels());
            }
        }
    }
}

TEST(HostConvert, AFolderKeepsEachInputsFormatUnlessOneIsNamed)
{
    ScratchDir scratch;
    WriteGreyImageFile(scratch.path("a.bmp"), kWidth, kHeight, Level);
    ASSERT_EQ(RunHost({"convert", scratch.path("a.bmp"), "-o", scratch.path("b.png")}).exitCode, 0u);
    WriteGreyGif(scratch.path("c.gif"));
    const std::vector<std::string> inputs = {scratch.path("a.bmp"), scratch.path("b.png"), scratch.path("c.gif")};
    const struct {
        const char *name;
        std::vector<std::string> options;
        std::vector<std::string> outputs; // in the folder, in order
    } cases[] = {
        {"each its own", {}, {"a.bmp", "b.png", "c.gif"}},
        {"--format tif", {"--format", "tif"}, {"a.tif", "b.tif", "c.tif"}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // The number of options, 0 or 2, gives each case its own folder, so files left by the
        // first cannot satisfy the second. None of the levels exists before the first run, which
        // makes kelhost create them all. The trailing backslash lets the checks append the file
        // name directly.
        const std::string folder = scratch.path("made\\levels\\" + std::to_string(test.options.size()) + "\\");
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        args.push_back("-O");
        args.push_back(folder);
        args.insert(args.end(), test.options.begin(), test.options.end());
        const ProcessResult result = RunHost(args);
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        for (const std::string &output : test.outputs) {
            EXPECT_TRUE(FileExists(folder + output)) << output;
            EXPECT_EQ(GreyLevels(scratch, folder + output), ExpectedLevels()) << output;
        }
    }
}

// Each case must end with status 2, its message somewhere in the error text, and no output. The
// pictures are written first so that, apart from the missing input, a refusal comes from the
// command line and not from an absent file.
TEST(HostConvert, CommandLinesItTurnsDown)
{
    ScratchDir scratch;
    WriteGreyImageFile(scratch.path("a.bmp"), kWidth, kHeight, Level);
    // Two files can share the name a.bmp only in different folders; with -O both would land on
    // out\a.png.
    ASSERT_TRUE(CreateDirectoryA(scratch.path("other").c_str(), nullptr));
    WriteGreyImageFile(scratch.path("other\\a.bmp"), kWidth, kHeight, Level);
    // With --format png this pair would become Photo.png and photo.png, which are one file where
    // names ignore case, as they do on Windows.
    WriteGreyImageFile(scratch.path("Photo.bmp"), kWidth, kHeight, Level);
    WriteGreyImageFile(scratch.path("photo.tif"), kWidth, kHeight, Level);
    const std::string a = scratch.path("a.bmp");
    // Only the path is formed here. The folder is never created by the test, so its presence after
    // a run would mean that kelhost made it.
    const std::string out = scratch.path("out");
    const struct {
        const char *name;
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {"two inputs of one name", {"convert", a, scratch.path("other\\a.bmp"), "-O", out, "--format", "png"},
         "would both be written to"},
        {"two names that differ in case", {"convert", scratch.path("Photo.bmp"), scratch.path("photo.tif"), "-O", out, "--format", "png"},
         "would both be written to"},
        {"no output", {"convert", a}, "convert needs -o OUTPUT or -O OUTDIR"},
        {"-o for two", {"convert", a, a, "-o", scratch.path("x.png")}, "-o takes one input; use -O OUTDIR for 2"},
        {"--format with -o", {"convert", a, "-o", scratch.path("x.png"), "--format", "tif"}, "--format goes with -O"},
        {"unknown output type", {"convert", a, "-o", scratch.path("x.pcx")}, "unknown image type"},
        {"batch options with -o", {"convert", a, "-o", scratch.path("x.png"), "-j", "2", "--json"},
         "-j, -r, --json, --quiet, --dry-run and --shard go with -O OUTDIR"},
        {"a shard past the count", {"convert", a, "-O", out, "--shard", "3/2"}, "--shard '3/2': expected K/N"},
        {"a missing input", {"convert", scratch.path("none.bmp"), "-o", scratch.path("x.png")}, "none.bmp' does not exist"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const ProcessResult result = RunHost(test.args);
        EXPECT_EQ(result.exitCode, 2u) << result.err;
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
        // Checked for every case, though only some name x.png as output. The scratch folder is
        // shared by all of them, so a file written by one case would fail the later ones as well.
        EXPECT_FALSE(FileExists(scratch.path("x.png")));
        EXPECT_FALSE(FileExists(out)) << "nothing is written when the outputs clash";
    }
}

} // namespace

// Reading a large PNG holds the picture once, in the section, beside what
// the platform's codec holds of its own: this runtime's PNG decoder keeps
// the whole decoded frame, in the file's pixel format, from the moment the
// file is opened (4000 x 3000: 36 MB at 8 bits a channel, 72 MB at 16). The
// limits allow that copy, the section and half a picture more: a second
// whole copy of ours, or a format converter asked for the whole picture at
// once (which holds what its source delivers for all of it), exceeds them.
#include "codec_file.h"
#include "host_process.h"
#include "plugin_under_test.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A smooth picture, quick to encode, of `samples` samples of `bits` bits.
CodecPicture Gradient(const GUID &format, int bits)
{
    CodecPicture picture;
    picture.format = format;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.stride = UINT(kWidth * 3 * bits / 8);
    picture.rows.resize(size_t(picture.stride) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (size_t i = 0; i < picture.stride; ++i)
            picture.rows[size_t(y) * picture.stride + i] = BYTE((i / 16 + y / 12) & 0xFF);
    return picture;
}

TEST(HostMemory, ReadingALargePngHoldsThePictureOnceBesideTheCodecsOwnCopy)
{
    const struct {
        const char *name;
        GUID format;
        int bits;
        double codecCopies; // the decoder's frame, in pictures of 24 bits
    } cases[] = {
        {"8 bits a channel", GUID_WICPixelFormat24bppBGR, 8, 1},
        {"16 bits a channel, through the format converter", GUID_WICPixelFormat48bppRGB, 16, 2},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        WriteCodecFile(scratch.path("large.png"), Gradient(test.format, test.bits));
        const ProcessResult result =
            RunProgramIn(std::string(), BuildOutputDir() + "read_peak.exe", {scratch.path("large.png")});
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        std::istringstream figures(result.out);
        double growth = 0;
        double picture = 0;
        ASSERT_TRUE(figures >> growth >> picture) << result.out;
        EXPECT_EQ(picture, double(kWidth * 3) * kHeight);
        // The section's pages are all written: a growth below the picture
        // would mean the counters see nothing, and the limit nothing either.
        EXPECT_GE(growth, picture);
        EXPECT_LE(growth, picture * (1 + test.codecCopies + 0.5))
            << "grew " << growth / picture << " pictures";
    }
}

} // namespace

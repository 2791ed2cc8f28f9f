// Every name the table of formats gives a format, as a user types it: each
// extension of a written format, after -o or (in any case) after --format
// with standard output, writes a file of that format, known by its first
// bytes; the extension of a format that is only read is refused, with the
// extensions that are written.
#include "image_io/format_table.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

BYTE Diagonal(int x, int y)
{
    return static_cast<BYTE>((x * 29 + y * 7) & 0xFF);
}

// A signature's '?' stands for any byte.
bool StartsWithSignatureOf(const std::string &bytes, const ImageFormatRow &row)
{
    const auto matches = [&bytes](const std::string &signature) {
        if (bytes.size() < signature.size())
            return false;
        for (size_t i = 0; i < signature.size(); ++i)
            if (signature[i] != '?' && signature[i] != bytes[i])
                return false;
        return true;
    };
    return std::any_of(row.signatures.begin(), row.signatures.end(), matches);
}

std::string Upper(std::string word)
{
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return word;
}

TEST(HostFormatNames, EachExtensionWritesItsFormatOrIsRefused)
{
    ScratchDir scratch;
    const std::string input = scratch.path("in.bmp");
    WriteGreyImageFile(input, 9, 7, Diagonal);
    for (const ImageFormatRow &row : ImageFormats())
        for (const std::string &word : row.words) {
            SCOPED_TRACE(word);
            const std::string output = scratch.path("out." + word);
            const ProcessResult file = RunHost({"convert", input, "-o", output});
            if (row.writer == nullptr) {
                EXPECT_EQ(file.exitCode, 2u) << file.err;
                EXPECT_NE(file.err.find("unknown image type"), std::string::npos) << file.err;
                for (const ImageFormatRow &written : ImageFormats()) {
                    for (const std::string &extension : written.words) {
                        if (written.writer != nullptr) {
                            EXPECT_NE(file.err.find("." + extension), std::string::npos) << file.err;
                        }
                    }
                }
                EXPECT_FALSE(FileExists(output));
                continue;
            }
            ASSERT_EQ(file.exitCode, 0u) << file.err;
            EXPECT_TRUE(StartsWithSignatureOf(FileBytes(output), row));
            const ProcessResult streamed = RunHost({"convert", input, "--format", Upper(word), "-o", "-"});
            ASSERT_EQ(streamed.exitCode, 0u) << streamed.err;
            EXPECT_TRUE(StartsWithSignatureOf(streamed.out, row));
        }
}

} // namespace

// Names outside the system's code page, in and out, as users type them:
// kelhost reads its command line in UTF-16, opens and writes files by their
// wide names, hands them whole to the children of a batch, and prints them
// in UTF-8.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "win32/wide_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Compares size and depth first, because the row comparison takes its length from the first
// picture and would be wrong for a second of another shape. It then compares the stored pixel
// bytes; colour tables are not looked at.
bool SamePixels(const ImageFile &a, const ImageFile &b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.header.biBitCount != b.header.biBitCount)
        return false;
    // Counts the pixel bytes without the row's padding, whose content says nothing about the
    // picture: 9 pixels at 8 bits give 9 bytes, at 24 bits 27.
    const size_t rowBytes = size_t(a.width()) * a.header.biBitCount / 8;
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.pictureRow(y), a.pictureRow(y) + rowBytes, b.pictureRow(y)))
            return false;
    return true;
}

// For the 9 by 7 pictures used here every pixel differs, and the largest value, 19 * 8 + 7 * 6 =
// 194, fits a BYTE.
BYTE Ramp(int x, int y)
{
    return BYTE(19 * x + 7 * y);
}

// Uses the middle name twice, first as an output and then as an input, so both writing and opening
// by a wide name are covered. The pixels can be compared at the end only because the filter leaves
// them as they are.
TEST(HostFileNames, NamesOutsideTheCodePageGoInAndOut)
{
    // The emoji take four bytes in UTF-8 and a surrogate pair in UTF-16, so they also catch code
    // that treats one UTF-16 unit as one character.
    const struct {
        const char *name;
        const char *input;
        const char *middle;
    } cases[] = {
        {"Japanese", "日本.bmp", "写真.png"},
        {"Greek and Cyrillic", "εικόνα.bmp", "картинка.tif"},
        {"emoji outside the basic plane", "\xF0\x9F\x8C\x84 sunrise.bmp", "\xF0\x9F\x8C\x85.jpg"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        const std::string input = scratch.path(test.input);
        WriteGreyImageFile(input, 9, 7, Ramp);
        const ProcessResult out = RunHost({"run", TestPluginPath("fault_none"), "TEST_FILTER", input, "-o",
                                           scratch.path(test.middle)});
        ASSERT_EQ(out.exitCode, 0u) << out.err;
        ASSERT_TRUE(FileExists(scratch.path(test.middle)));
        // The last output has a plain ASCII name, so a failure here points to reading the middle
        // file.
        const ProcessResult back = RunHost({"run", TestPluginPath("fault_none"), "TEST_FILTER",
                                            scratch.path(test.middle), "-o", scratch.path("back.bmp")});
        ASSERT_EQ(back.exitCode, 0u) << back.err;
        if (std::string(test.middle).find(".jpg") != std::string::npos)
            continue; // lossy: that the name opened is what this case shows
        ImageFile original, returned;
        ASSERT_TRUE(ReadImageFile(input, original));
        ASSERT_TRUE(ReadImageFile(scratch.path("back.bmp"), returned));
        EXPECT_TRUE(SamePixels(original, returned));
    }
}

// The whole path has to come back byte for byte in UTF-8; a name that had passed through the code
// page would hold substitutes and not match.
TEST(HostFileNames, AMissingFileIsNamedInUtf8)
{
    ScratchDir scratch;
    const ProcessResult result = RunHost({"run", TestPluginPath("fault_none"), "TEST_FILTER",
                                          scratch.path("日本.bmp"), "-o", scratch.path("out.png")});
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_NE(result.err.find("'" + scratch.path("日本.bmp") + "' does not exist"), std::string::npos)
        << result.err;
}

// -O makes the run a batch even for a single input. The progress line and the file on disk are
// both checked, since a name could be printed correctly and still be written wrongly, or the
// reverse.
TEST(HostFileNames, ABatchHandsItsChildrenTheWholeNames)
{
    ScratchDir scratch;
    const std::string input = scratch.path("日本.bmp");
    WriteGreyImageFile(input, 9, 7, Ramp);
    const std::string outDir = scratch.path("出力");
    const ProcessResult result = RunHost({"run", TestPluginPath("fault_none"), "TEST_FILTER", input, "-O", outDir,
                                          "--format", "png"});
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    const std::string output = outDir + "\\日本.png";
    EXPECT_NE(result.out.find(input + " -> " + output + ": done"), std::string::npos) << result.out;
    EXPECT_TRUE(FileExists(output));
    // The file goes first, because RemoveDirectoryW removes only an empty folder.
    DeleteFileW(WideText(output).c_str());
    RemoveDirectoryW(WideText(outDir).c_str());
}

// A plug-in reads the name in the system's code page: it gets a form that
// opens the same file, never question marks.
TEST(HostFileNames, ThePlugInGetsANameThatOpensTheFile)
{
    ScratchDir scratch;
    const std::string input = scratch.path("日本.bmp");
    WriteGreyImageFile(input, 9, 7, Ramp);
    const ProcessResult result = RunFilterInHost("EXMPL_NEW_PAL_IMG", input, scratch.path("out.bmp"));
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    const std::string prefix = "[File Name] ";
    const size_t start = result.out.find(prefix);
    ASSERT_NE(start, std::string::npos) << result.out;
    // Takes the text between the prefix and the end of its line: with the prefix at 0 and the
    // newline at 40, 28 characters from position 12. Without a newline the count is huge and
    // substr stops at the end of the text.
    const std::string shown = result.out.substr(start + prefix.size(), result.out.find('\n', start) - start - prefix.size());
    EXPECT_EQ(shown.find('?'), std::string::npos) << shown;
    // A name free of question marks could still be wrong, so it must also lead to an existing
    // file.
    EXPECT_TRUE(FileExists(shown)) << shown;
}

// A plug-in and a report named outside the code page: loaded, checked and
// written under their own names.
TEST(HostFileNames, APlugInAndACheckReportNamedOutsideTheCodePage)
{
    ScratchDir scratch;
    const std::string plugin = scratch.path("フィルタ.dll");
    // Copies the plug-in under the new name, so the original stays usable by other tests; FALSE
    // allows an existing copy to be replaced.
    ASSERT_TRUE(CopyFileW(WideText(TestPluginPath("fault_none")).c_str(), WideText(plugin).c_str(), FALSE));
    const ProcessResult listed = RunHost({"list", plugin});
    EXPECT_EQ(listed.exitCode, 0u) << listed.err;
    EXPECT_NE(listed.out.find("TEST_FILTER"), std::string::npos) << listed.out;
    const std::string report = scratch.path("報告.json");
    const ProcessResult checked = RunHost({"check", plugin, "--runs", "1", "--json", report});
    EXPECT_EQ(checked.exitCode, 0u) << checked.out << checked.err;
    // Reading the report back by the same name shows that it was not written under an altered one.
    EXPECT_NE(FileBytes(report).find("\"findings\""), std::string::npos) << "the report under its own name";
}

} // namespace

// The lines kelhost says when something is wrong, or when nothing
// happened: each one line that names the real cause, in the user's terms.
#include "tests/support/bmp_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "win32/kernel_handle.h"
#include "win32/wide_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Provokes kelhost's messages with small hand-built BMPs and checks the wording and the exit
// status. Colours makes the palettes; the first test's table supplies the picture, arguments,
// status and a piece of the message for each case, and one loop writes the file, fills in the
// paths and runs the host. The second test covers an input that is odd but accepted, and reads the
// output picture back instead of a message.
std::vector<RGBQUAD> Colours(int count)
{
    std::vector<RGBQUAD> colours;
    // The casts wrap modulo 256: entry 255 gets blue 255, green 0 and red 249 (1785 - 6 x 256),
    // and entry 299 gets blue 43, green 212 and red 45.
    for (int i = 0; i < count; ++i)
        colours.push_back({BYTE(i), BYTE(255 - i % 256), BYTE(i * 7), 0});
    return colours;
}

TEST(HostMessages, EachCauseHasItsOwnLine)
{
    BmpBytes noMasks{40, 2, 2, 16, BI_BITFIELDS, {0, 0, 0}, {}, std::string(8, '\x11')};
    BmpBytes grey{40, 3, 2, 8, BI_RGB, {}, Colours(256), PaddedRows({{0, 1, 2}, {3, 4, 5}})};
    const struct {
        const char *name;
        std::string input; // written as in.bmp
        std::vector<std::string> args; // IN and OUT stand for the input and output paths
        unsigned long status;
        std::string says;
        bool heldOpen = false; // the input held open, shared with no one, while kelhost runs
    } cases[] = {
        {"bit-field masks all zero", noMasks.Build(), {"run", PluginPath(), "EXMPL_RAINT_RED", "IN", "-o", "OUT"}, 2,
         "its colour masks leave a channel empty (red 0x00000000, green 0x00000000, blue 0x00000000)"},
        {"output folder missing", grey.Build(), {"run", PluginPath(), "EXMPL_RAINT_COLOR", "IN", "-o", "MISSING"}, 2,
         "the folder '"},
        {"--cancel-after 0", grey.Build(), {"run", PluginPath(), "EXMPL_RAINT_COLOR", "IN", "-o", "OUT",
                                            "--cancel-after", "0"}, 2,
         "kelhost: --cancel-after: Value 0 not in range 1 to 1000000000; see 'kelhost run --help'\n"},
        {"a text file as the plug-in", grey.Build(), {"list", "IN"}, 2, "as a plug-in: it is not a Windows DLL at all"},
        {"a filter that changes nothing", grey.Build(), {"run", PluginPath(), "EXMPL_RAINT_RED", "IN", "-o", "OUT"}, 0,
         "kelhost: note: EXMPL_RAINT_RED left the picture unchanged\n"},
        {"an input another program has open", grey.Build(), {"run", PluginPath(), "EXMPL_RAINT_COLOR", "IN", "-o", "OUT"},
         2, "in.bmp' cannot be read: another program has the file open (Windows error 32)\n", true},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        WriteTextFile(scratch.path("in.bmp"), test.input);
        std::vector<std::string> args = test.args;
        // MISSING becomes a path in a folder that is not created; an argument that is none of the
        // three words passes unchanged.
        for (std::string &arg : args)
            arg = arg == "IN" ? scratch.path("in.bmp") : arg == "OUT" ? scratch.path("out.bmp")
                  : arg == "MISSING" ? scratch.path("no such folder\\out.png") : arg;
        // A share mode of 0 makes a later open for reading fail with sharing violation 32, the
        // number the last case expects. The handle is opened after the file is written and stays
        // in scope while the host runs; the other cases hold a null handle.
        const KernelHandle held(test.heldOpen ? CreateFileW(WideText(scratch.path("in.bmp")).c_str(), GENERIC_READ, 0,
                                                            nullptr, OPEN_EXISTING, 0, nullptr)
                                              : nullptr);
        const ProcessResult result = RunHost(args);
        EXPECT_EQ(result.exitCode, test.status) << result.err;
        EXPECT_NE(result.err.find(test.says), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.find(".tmp"), std::string::npos) << "names a temporary file: " << result.err;
        // Error 0 is Windows' code for success, so a message quoting it would name no cause.
        EXPECT_EQ(result.err.find("Windows error 0)"), std::string::npos) << result.err;
    }
}

// More colours than the depth can index (300 at 8 bits) were read by the
// previous host with the table cut to 256; so they are again.
TEST(HostMessages, AColourCountAboveTheDepthIsReadWithTheTableClamped)
{
    ScratchDir scratch;
    const BmpBytes crowded{40, 3, 2, 8, BI_RGB, {}, Colours(300), PaddedRows({{0, 1, 255}, {3, 4, 5}})};
    WriteTextFile(scratch.path("in.bmp"), crowded.Build());
    const ProcessResult result = RunHost({"run", TestPluginPath("fault_none"), "TEST_FILTER",
                                          scratch.path("in.bmp"), "-o", scratch.path("out.bmp")});
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(scratch.path("out.bmp"), out));
    // The size is settled first because entry 255 is read next: the last one kept, which must
    // equal the input's, so the surplus is cut from the end.
    ASSERT_EQ(out.colors.size(), 256u);
    EXPECT_EQ(out.colors[255].rgbRed, crowded.colors[255].rgbRed);
    EXPECT_EQ(out.colors[255].rgbBlue, crowded.colors[255].rgbBlue);
    // The first stored row of a bottom-up BMP is the bottom of the picture, so index 255 turns up
    // in row 1.
    EXPECT_EQ(out.pictureRow(1)[2], 255);
}

} // namespace

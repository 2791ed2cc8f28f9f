// kelhost loads the plug-in file the user named and nothing else: not a
// namesake beside kelhost.exe, not one already loaded under that name; and a
// plug-in's own DLL comes from beside the plug-in, never from the current
// folder.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

void CopyInto(const std::string &from, const std::string &to)
{
    ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from << " -> " << to;
}

void WriteColourPicture(const std::string &path)
{
    TestSection picture(5, 3, 24);
    WriteImageFile(path, picture);
}

struct VerbCase {
    const char *name;
    std::vector<std::string> args; // after the plug-in's bare name
    const char *expected;          // on standard output, only the named plug-in has it
};

// The classic plant: another kelexample.dll beside the program, while the
// user means the one in the current folder.
TEST(HostPluginLoading, ABareNameIsTheFileInTheCurrentFolderNotANamesakeBesideTheProgram)
{
    ScratchDir program;
    ScratchDir current;
    CopyInto(BuildOutputDir() + "kelhost.exe", program.path("kelhost.exe"));
    CopyInto(TestPluginPath("fault_crash"), program.path("kelexample.dll"));
    CopyInto(PluginPath(), current.path("kelexample.dll"));
    WriteColourPicture(current.path("in.bmp"));
    const VerbCase cases[] = {
        {"list", {"list", "kelexample.dll"}, "EXMPL_RAINT_RED"},
        {"run", {"run", "kelexample.dll", "EXMPL_RAINT_RED", "in.bmp", "-o", "out.bmp"}, ""},
        {"check", {"check", "kelexample.dll", "--filter", "EXMPL_RAINT_RED", "--runs", "1"}, "0 errors"},
    };
    for (const VerbCase &test : cases) {
        SCOPED_TRACE(test.name);
        const ProcessResult result = RunProgramIn(current.path(""), program.path("kelhost.exe"), test.args);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
        EXPECT_NE(result.out.find(test.expected), std::string::npos) << result.out;
    }
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(current.path("out.bmp"), out));
    EXPECT_EQ(out.pixel(2, 1)[2], 255) << "the example painted the picture red";
}

// The colour that one of the dependent test plug-ins paints when kelhost
// runs it from `folder`; failures are recorded and give white.
COLORREF ColourPaintedFrom(const std::string &folder, const std::string &plugin)
{
    ScratchDir scratch;
    const std::string input = scratch.path("in.bmp");
    const std::string output = scratch.path("out.bmp");
    WriteColourPicture(input);
    const ProcessResult result = RunProgramIn(folder, BuildOutputDir() + "kelhost.exe",
                                              {"run", BuildOutputDir() + "dependent\\" + plugin, "0", input, "-o", output});
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    ImageFile out;
    if (result.exitCode != 0 || !ReadImageFile(output, out))
        return RGB(255, 255, 255);
    const BYTE *pixel = out.pixel(4, 2);
    return RGB(pixel[2], pixel[1], pixel[0]);
}

const COLORREF kRealColour = RGB(0, 255, 0);       // the DLL beside the plug-in
const COLORREF kImpostorColour = RGB(255, 0, 255); // the one of that name elsewhere

// A plug-in that imports a DLL shipped beside it works from any folder, and
// the copy beside it is the one used even where the current folder holds an
// impostor of the same name.
TEST(HostPluginLoading, APluginsOwnDllComesFromBesideThePlugin)
{
    ScratchDir elsewhere;
    const std::string folders[] = {BuildOutputDir() + "impostor\\", elsewhere.path("")};
    for (const std::string &folder : folders) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(ColourPaintedFrom(folder, "dependent_plugin.dll"), kRealColour);
    }
}

// A DLL that a plug-in loads by its bare name as it runs is searched for in
// the system's folders only: never the current folder, whatever it holds.
TEST(HostPluginLoading, ADllLoadedByNameLaterIsNeverTakenFromTheCurrentFolder)
{
    EXPECT_NE(ColourPaintedFrom(BuildOutputDir() + "impostor\\", "dependent_plugin_run_time.dll"), kImpostorColour);
}

// A plug-in file named like a DLL the process already holds: the system may
// hand back the module it has instead of loading the file. Running that
// would run other code than the user named, so it is a clear error; a
// loader that does load the file runs its filter.
TEST(HostPluginLoading, ANamesakeAlreadyLoadedIsRefusedNotReused)
{
    ScratchDir scratch;
    CopyInto(TestPluginPath("fault_none"), scratch.path("gdi32.dll"));
    const ProcessResult result = RunHost({"list", scratch.path("gdi32.dll")});
    ASSERT_FALSE(result.timedOut);
    if (result.exitCode == 0) {
        EXPECT_NE(result.out.find("TEST_FILTER"), std::string::npos) << result.out;
        return;
    }
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_NE(result.err.find("a different file of that name"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("is already loaded"), std::string::npos) << result.err;
}

} // namespace

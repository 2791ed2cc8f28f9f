// How outputs are written: under a new temporary name of their own that
// follows nothing already there, and the leftovers of runs that were killed
// are cleared by the next run beside them, but nothing else is.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"
#include "win32/import_redirect.h"
#include "win32/kernel_handle.h"
#include "win32/temporary_file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

namespace {

// The id of a process that has ended, held by an open handle so that the
// system cannot give the id to another process meanwhile.
class EndedProcess {
public:
    EndedProcess()
    {
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        std::string line = "\"" + BuildOutputDir() + "kelhost.exe\" --version";
        if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                           &info)) {
            process_.reset(info.hProcess);
            CloseHandle(info.hThread);
            WaitForSingleObject(info.hProcess, 30000);
        }
    }
    DWORD id() const { return process_ ? GetProcessId(process_.get()) : 0; }

private:
    KernelHandle process_;
};

TEST(HostOutputFiles, ARunRemovesOnlyTheTemporaryFilesOfEndedRuns)
{
    ScratchDir scratch;
    const EndedProcess ended;
    ASSERT_NE(ended.id(), 0u);
    const std::string dead = std::to_string(ended.id());
    const std::string alive = std::to_string(GetCurrentProcessId());
    const std::vector<std::string> removed = {
        "out.bmp.kelhost-" + dead + "-0123abcd.tmp",
        "out.bmp.kelhost-" + dead + ".tmp",             // the form older versions left
        "other.png.kelhost-" + dead + "-89abcdef.tmp",  // another output's, in the same folder
    };
    const std::vector<std::string> kept = {
        "out.bmp.kelhost-" + alive + "-0123abcd.tmp",   // a run still going
        "out.bmp.kelhost-" + dead + "-0123abcz.tmp",    // not our pattern
        "out.bmp.kelhost-" + dead + "-0123abc.tmp",
        "out.bmp.kelhost-x" + dead + ".tmp",
        "out.bmp.other-" + dead + "-0123abcd.tmp",
        "out.bmp.kelhost-" + dead + "-0123abcd.tmp.keep",
    };
    for (const std::string &name : removed)
        WriteTextFile(scratch.path(name), "stale");
    for (const std::string &name : kept)
        WriteTextFile(scratch.path(name), "not ours to remove");
    TestSection picture(3, 2, 24);
    WriteImageFile(scratch.path("in.bmp"), picture);

    const ProcessResult result = RunFilterInHost("EXMPL_RAINT_RED", scratch.path("in.bmp"), scratch.path("out.bmp"));
    ASSERT_EQ(result.exitCode, 0u) << result.err;

    std::vector<std::string> expected = kept;
    expected.push_back("in.bmp");
    expected.push_back("out.bmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scratch.files(), expected);
    for (const std::string &name : kept)
        EXPECT_EQ(FileBytes(scratch.path(name)), "not ours to remove") << name;
}

// The random part of the temporary names, scripted: each call takes the
// next value, the last one repeating.
std::vector<UINT32> g_randomValues;
size_t g_randomCalls = 0;

NTSTATUS WINAPI ScriptedRandom(BCRYPT_ALG_HANDLE, PUCHAR buffer, ULONG count, ULONG)
{
    const UINT32 value = g_randomValues[std::min(g_randomCalls++, g_randomValues.size() - 1)];
    std::fill(buffer, buffer + count, 0);
    std::copy_n(reinterpret_cast<const UCHAR *>(&value), std::min<ULONG>(count, sizeof(value)), buffer);
    return 0;
}

std::wstring Wide(const std::string &text)
{
    return std::wstring(text.begin(), text.end());
}

struct ClashCase {
    const char *name;
    std::vector<UINT32> random;
    bool written;
};

// Whatever stands at a temporary name, a file or a trap, is never opened:
// the next random name is tried instead, and if every try clashes the write
// fails with the target untouched.
TEST(HostOutputFiles, ATemporaryNameThatExistsIsNeverFollowed)
{
    ASSERT_TRUE(RedirectImport(GetModuleHandleW(nullptr), "bcrypt.dll", "BCryptGenRandom",
                               reinterpret_cast<const void *>(ScriptedRandom)));
    const ClashCase cases[] = {
        {"the first name taken, the second free", {0x11111111, 0x22222222}, true},
        {"every name taken", {0x11111111}, false},
    };
    for (const ClashCase &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        const std::string target = scratch.path("report.json");
        const std::string planted = target + ".kelhost-" + std::to_string(GetCurrentProcessId()) + "-11111111.tmp";
        WriteTextFile(target, "previous");
        WriteTextFile(planted, "planted");
        g_randomValues = test.random;
        g_randomCalls = 0;

        DWORD error = 0;
        const bool written = WriteWholeFile(Wide(target), "new contents", L"kelhost", error);

        EXPECT_EQ(written, test.written) << "Windows error " << error;
        EXPECT_EQ(FileBytes(target), test.written ? "new contents" : "previous");
        EXPECT_EQ(FileBytes(planted), "planted");
        EXPECT_EQ(scratch.files().size(), 2u) << "a temporary file was left behind";
    }
}

} // namespace

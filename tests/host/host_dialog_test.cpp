// kelhost run --dialog, end to end: the host's parameter dialog with the
// real DLL's hooks on it, driven by the host itself or, with --interactive,
// by a "user" in a thread of the test who works the host's real windows.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_section.h"
#include "win32/display_check.h"
#include "win32/kernel_handle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 3;
constexpr unsigned long kDialogCancelled = 4;

BYTE Original(int x, int y)
{
    return BYTE(3 + x + 10 * y);
}

// An 8-bit picture whose pixels all differ and none of which is 7 or 255.
void MakeGreyImage(const std::string &path)
{
    WriteGreyImageFile(path, kWidth, kHeight, Original);
}

void ExpectEveryPixel(const std::string &path, std::function<BYTE(int, int)> expected)
{
    ImageFile out;
    ASSERT_TRUE(ReadImageFile(path, out));
    ASSERT_EQ(out.width(), kWidth);
    ASSERT_EQ(out.height(), kHeight);
    ASSERT_EQ(out.header.biBitCount, 8);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(*out.pixel(x, y), expected(x, y)) << x << "," << y;
}

ProcessResult RunOn(const ScratchDir &scratch, const char *filter, std::vector<std::string> options)
{
    return RunFilterInHost(filter, scratch.path("in.bmp"), scratch.path("out.bmp"), options, 30000);
}

// kelhost refuses --interactive where no one sees its windows, as under the
// null graphics driver, unless told that a program works them: here the
// test's user does. The host inherits the variable, set only while it runs.
ProcessResult RunInteractiveOn(const ScratchDir &scratch, const char *filter)
{
    SetEnvironmentVariableA("KELHOST_DISPLAY", "present");
    ProcessResult result = RunOn(scratch, filter, {"--dialog", "--interactive"});
    SetEnvironmentVariableA("KELHOST_DISPLAY", nullptr);
    return result;
}

TEST(HostDialog, TheWordChosenOnTheCustomControlsDialogReachesTheFilter)
{
    const struct {
        const char *name;
        std::vector<std::string> options;
        const char *out;
    } cases[] = {
        {"no dialog ever opened", {}, "[Index] ONE\n"},
        {"dialog, nothing chosen", {"--dialog"}, "[Index] ONE\n"},
        {"dialog, TWO chosen", {"--dialog", "--choose", "TWO"}, "[Index] TWO\n"},
        {"dialog, THREE chosen", {"--dialog", "--choose", "THREE"}, "[Index] THREE\n"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        MakeGreyImage(scratch.path("in.bmp"));
        const ProcessResult result = RunOn(scratch, "EXMPL_CREATE_CNTRL", test.options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(result.out, test.out);
        ExpectEveryPixel(scratch.path("out.bmp"), Original);
    }
}

TEST(HostDialog, TheFieldValueReachesThePaintColourFilter)
{
    const struct {
        const char *name;
        std::vector<std::string> options;
        BYTE index;
    } cases[] = {
        {"field set to 7", {"--dialog", "--param", "0=7"}, 7},
        {"field left at its default", {"--dialog"}, 255},
        {"field set to its minimum", {"--dialog", "--param", "0=0"}, 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        MakeGreyImage(scratch.path("in.bmp"));
        const ProcessResult result = RunOn(scratch, "EXMPL_RAINT_COLOR", test.options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        ExpectEveryPixel(scratch.path("out.bmp"), [&](int, int) { return test.index; });
    }
}

TEST(HostDialog, WhatTheDialogCannotTakeStopsTheHostBeforeTheFilter)
{
    const struct {
        const char *name;
        const char *filter;
        std::vector<std::string> options;
        const char *message;
    } cases[] = {
        {"a word no list has", "EXMPL_CREATE_CNTRL", {"--dialog", "--choose", "FOUR"},
         "no drop-down list on the parameter dialog has the entry 'FOUR' (entries: ONE, TWO, THREE)"},
        {"a dialog without lists", "EXMPL_RAINT_COLOR", {"--dialog", "--choose", "ONE"}, "the dialog has no list"},
        {"a value above the parameter's range", "EXMPL_RAINT_COLOR", {"--dialog", "--param", "0=256"},
         "--param 0=256 is outside the range 0 to 255 of parameter 0 (Color Value:)"},
        {"a value below it", "EXMPL_RAINT_COLOR", {"--dialog", "--param", "0=-1"}, "outside the range 0 to 255"},
        {"a filter without a dialog", "EXMPL_RAINT_RED", {"--dialog"}, "has no parameter dialog"},
        {"--choose without --dialog", "EXMPL_CREATE_CNTRL", {"--choose", "TWO"}, "--choose needs --dialog"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        MakeGreyImage(scratch.path("in.bmp"));
        const ProcessResult result = RunOn(scratch, test.filter, test.options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 2u);
        EXPECT_EQ(result.err.find("kelhost: "), 0u) << result.err;
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << "the filter ran";
        EXPECT_FALSE(FileExists(scratch.path("out.bmp")));
    }
}

// Where no one could see or answer the windows, as under the null graphics
// driver of the tests' Wine prefix, --interactive stops at once rather than
// waiting for ever; the host answering them itself (--dialog alone) needs
// no one.
TEST(HostDialog, InteractiveWithNoDisplayIsRefusedAtOnce)
{
    if (!RunsUnderWine())
        GTEST_SKIP() << "on Windows the tests run at a desktop, where windows are seen";
    const struct {
        const char *name;
        std::vector<std::string> options; // of run; none: about --interactive
    } cases[] = {
        {"run", {"--interactive"}},
        {"run with the dialog", {"--dialog", "--interactive"}},
        {"about", {}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        MakeGreyImage(scratch.path("in.bmp"));
        const ProcessResult result = test.options.empty() ? RunHost({"about", PluginPath(), "--interactive"}, 30000)
                                                          : RunOn(scratch, "EXMPL_CREATE_CNTRL", test.options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 2u);
        EXPECT_EQ(OutputLines(result.err).size(), 1u) << result.err;
        EXPECT_EQ(result.err.find("kelhost: --interactive needs someone to see its windows, but "), 0u) << result.err;
        EXPECT_NE(result.err.find("; run where there is a display, or without --interactive"), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(FileExists(scratch.path("out.bmp")));
    }
}

// The program that started `process`, or 0.
DWORD ParentOf(DWORD process)
{
    const KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = snapshot && Process32First(snapshot.get(), &entry); more;
         more = Process32Next(snapshot.get(), &entry))
        if (entry.th32ProcessID == process)
            return entry.th32ParentProcessID;
    return 0;
}

struct DialogSearch {
    const char *title;
    HWND found;
};

BOOL CALLBACK MatchOwnDialog(HWND window, LPARAM data)
{
    auto &search = *reinterpret_cast<DialogSearch *>(data);
    char kind[16] = {};
    char text[256] = {};
    GetClassNameA(window, kind, sizeof(kind));
    GetWindowTextA(window, text, sizeof(text));
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (std::strcmp(kind, "#32770") == 0 && std::strcmp(text, search.title) == 0 && IsWindowVisible(window) &&
        ParentOf(process) == GetCurrentProcessId()) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// A shown dialog or message box titled `title` of a kelhost this test
// started, or null: the suite's other programs on the same desktop (the
// checker's runs of the same filters) show windows of the same titles.
HWND FindOwnDialog(const char *title)
{
    DialogSearch search = {title, nullptr};
    EnumWindows(MatchOwnDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The user of an interactive run, played by a thread of the test: it finds
// the host's windows by their titles and works their controls.
class DialogUser {
public:
    explicit DialogUser(std::function<void(DialogUser &)> script) : thread_([this, script] { script(*this); }) {}
    ~DialogUser() { Finish(); }

    // Waits for the script to end; then its record may be read.
    void Finish()
    {
        if (thread_.joinable())
            thread_.join();
    }
    const std::vector<std::string> &problems() const { return problems_; }
    const std::vector<std::string> &boxTexts() const { return boxTexts_; }

    // A shown dialog or message box of the host with this title, or null
    // (and a problem noted) when none shows up in time.
    HWND WaitForWindow(const char *title)
    {
        for (int tries = 0; tries < 400; ++tries) {
            if (HWND window = FindOwnDialog(title))
                return window;
            Sleep(50);
        }
        problems_.push_back(std::string("no window '") + title + "' appeared");
        return nullptr;
    }

    // Reads the text of a message box, then presses its OK and waits for it
    // to go, so that a box seen next is a new one.
    void AnswerBox(const char *title)
    {
        HWND box = WaitForWindow(title);
        if (box == nullptr)
            return;
        char text[256] = {};
        GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof(text));
        boxTexts_.push_back(text);
        Click(box, IDOK);
        for (int tries = 0; tries < 400 && IsWindow(box); ++tries)
            Sleep(50);
    }

    // Posted, as input is: what the click sets off (a message box, say)
    // must not hold this thread up.
    void Click(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

    void Type(HWND dialog, const char *controlClass, const char *text)
    {
        SendMessageA(FindWindowExA(dialog, nullptr, controlClass, nullptr), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(text));
    }

    void PressKey(HWND dialog, const char *controlClass, WPARAM key)
    {
        SendMessageA(FindWindowExA(dialog, nullptr, controlClass, nullptr), WM_KEYDOWN, key, 0);
    }

    // After OK: should a box with this title show before the dialog closes,
    // the dialog turned the value down. The user reads the box, presses its
    // OK and cancels the dialog, so that the run ends at once.
    void CancelIfTurnedDown(HWND dialog, const char *boxTitle)
    {
        for (int tries = 0; tries < 400 && IsWindow(dialog); ++tries) {
            if (FindOwnDialog(boxTitle) != nullptr) {
                AnswerBox(boxTitle);
                Click(dialog, IDCANCEL);
                return;
            }
            Sleep(50);
        }
    }

private:
    std::vector<std::string> problems_;
    std::vector<std::string> boxTexts_;
    std::thread thread_; // last: starts once the record above exists
};

TEST(HostDialog, TheUserPicksThreeWithTheKeyboardAndPressesOk)
{
    ScratchDir scratch;
    MakeGreyImage(scratch.path("in.bmp"));
    DialogUser user([](DialogUser &self) {
        HWND dialog = self.WaitForWindow("Create custom controls");
        if (dialog == nullptr)
            return;
        self.PressKey(dialog, "ComboBox", VK_DOWN);
        self.PressKey(dialog, "ComboBox", VK_DOWN);
        self.Click(dialog, IDOK);
        self.AnswerBox("Index");
    });
    const ProcessResult result = RunInteractiveOn(scratch, "EXMPL_CREATE_CNTRL");
    user.Finish();

    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(user.problems(), std::vector<std::string>());
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(user.boxTexts(), std::vector<std::string>{"THREE"});
    EXPECT_EQ(result.out, "") << "the box was the user's to answer";
}

// A value out of bounds is told to the user, who corrects it.
TEST(HostDialog, TheUserCorrectsAValueOutOfBoundsAndPressesOk)
{
    ScratchDir scratch;
    MakeGreyImage(scratch.path("in.bmp"));
    DialogUser user([](DialogUser &self) {
        HWND dialog = self.WaitForWindow("Gray Image - Paint in Color");
        if (dialog == nullptr)
            return;
        self.Type(dialog, "Edit", "300");
        self.Click(dialog, IDOK);
        self.AnswerBox("kelhost");
        self.Type(dialog, "Edit", "7");
        self.Click(dialog, IDOK);
    });
    const ProcessResult result = RunInteractiveOn(scratch, "EXMPL_RAINT_COLOR");
    user.Finish();

    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(user.problems(), std::vector<std::string>());
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    ASSERT_EQ(user.boxTexts().size(), 1u);
    EXPECT_EQ(user.boxTexts()[0], "'Color Value:' needs a whole number from 0 to 255, not '300'");
    ExpectEveryPixel(scratch.path("out.bmp"), [](int, int) { return BYTE(7); });
}

// The field's bounds at their edges, as the user types them: one past an
// edge is told to the user, the edge itself is taken.
TEST(HostDialog, TheFieldTakesItsBoundsAndTurnsDownOnePastThem)
{
    const struct {
        const char *name;
        const char *pastEdge;
        const char *edge;
        BYTE index;
    } cases[] = {
        {"one above the maximum, then the maximum", "256", "255", 255},
        {"one below the minimum, then the minimum", "-1", "0", 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        MakeGreyImage(scratch.path("in.bmp"));
        DialogUser user([&test](DialogUser &self) {
            HWND dialog = self.WaitForWindow("Gray Image - Paint in Color");
            if (dialog == nullptr)
                return;
            self.Type(dialog, "Edit", test.pastEdge);
            self.Click(dialog, IDOK);
            self.AnswerBox("kelhost");
            self.Type(dialog, "Edit", test.edge);
            self.Click(dialog, IDOK);
            self.CancelIfTurnedDown(dialog, "kelhost");
        });
        const ProcessResult result = RunInteractiveOn(scratch, "EXMPL_RAINT_COLOR");
        user.Finish();

        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(user.problems(), std::vector<std::string>());
        const std::string told = std::string("'Color Value:' needs a whole number from 0 to 255, not '") +
                                 test.pastEdge + "'";
        EXPECT_EQ(user.boxTexts(), std::vector<std::string>{told});
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        ExpectEveryPixel(scratch.path("out.bmp"), [&test](int, int) { return test.index; });
    }
}

TEST(HostDialog, CancelRunsNothingAndSaysSo)
{
    const struct {
        const char *filter;
        const char *title;
    } cases[] = {
        {"EXMPL_CREATE_CNTRL", "Create custom controls"},
        {"EXMPL_RAINT_COLOR", "Gray Image - Paint in Color"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.filter);
        ScratchDir scratch;
        MakeGreyImage(scratch.path("in.bmp"));
        DialogUser user([&](DialogUser &self) {
            HWND dialog = self.WaitForWindow(test.title);
            if (dialog != nullptr)
                self.Click(dialog, IDCANCEL);
        });
        const ProcessResult result = RunInteractiveOn(scratch, test.filter);
        user.Finish();

        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(user.problems(), std::vector<std::string>());
        EXPECT_EQ(result.exitCode, kDialogCancelled);
        EXPECT_EQ(result.err, std::string("kelhost: the parameter dialog was cancelled; filter ") + test.filter +
                                  " did not run\n");
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(FileExists(scratch.path("out.bmp")));
    }
}

} // namespace

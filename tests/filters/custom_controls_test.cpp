// "EXMPL_CREATE_CNTRL" through the DLL: its dialog hooks on real dialog
// windows of the test's own, the combo box they place, the selection that
// the subclass records from the dialog's messages, and the word that the
// filter shows afterwards.
//
// The hooks keep module state in the loaded DLL, shared by every test of
// this program: each test sets up the selection it checks.
#include "tests/support/byte_compare.h"
#include "tests/support/callback_recorder.h"
#include "tests/support/context_builder.h"
#include "tests/support/focus_window.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/test_dialog.h"
#include "tests/support/test_section.h"
#include "win32/message_box_watcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const kelParamBlock &Hooks()
{
    return *Plugin().filterHeader(kCustomControls).paramBlock;
}

int32_t Open(HWND dialog)
{
    return Hooks().dialogOpenProc(dialog, 0);
}

int32_t Close()
{
    return Hooks().dialogCloseProc(0, 0);
}

WNDPROC WindowProcOf(HWND window)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
}

// What the filter showed in its one message box.
struct Shown {
    int32_t result;
    size_t boxes;
    std::string title;
    std::string text;
    bool warningIcon;
};

Shown RunFilter()
{
    MessageBoxWatcher watcher(IDOK);
    ContextBuilder builder;
    Shown shown = {FilterById("EXMPL_CREATE_CNTRL")(builder.get()), 0, "", "", false};
    shown.boxes = watcher.boxes().size();
    if (!watcher.boxes().empty()) {
        shown.title = watcher.boxes()[0].title;
        shown.text = watcher.boxes()[0].text;
        shown.warningIcon = watcher.boxes()[0].warningIcon;
    }
    return shown;
}

// The word of the filter's box, after checking the box itself.
std::string ShownWord()
{
    const Shown shown = RunFilter();
    EXPECT_EQ(shown.result, KEL_RESULT_DONE);
    EXPECT_EQ(shown.boxes, 1u);
    EXPECT_EQ(shown.title, "Index");
    EXPECT_TRUE(shown.warningIcon);
    return shown.text;
}

// Selects an entry as a program does, then lets the dialog get a message,
// which is when the subclass records the selection.
void SelectAndNotify(const TestDialog &dialog, int index)
{
    SendMessageA(dialog.ComboBox(), CB_SETCURSEL, index, 0);
    SendMessageA(dialog.handle(), WM_NULL, 0, 0);
}

std::string Entry(HWND comboBox, int index)
{
    char text[32] = {};
    SendMessageA(comboBox, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

// The creation parameters of the child windows made on one parent, seen by
// a CBT hook as CreateWindowExA gets them, with the parent's window
// procedure at that moment.
struct Creation {
    DWORD exStyle;
    std::string className;
    std::string text;
    LONG style;
    int x, y, width, height;
    HMENU menu;
    HINSTANCE instance;
    WNDPROC parentProc;
};

class CreationWatcher {
public:
    explicit CreationWatcher(HWND parent) : parent_(parent)
    {
        active_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
    }
    ~CreationWatcher()
    {
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }
    const std::vector<Creation> &creations() const { return creations_; }

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND && active_ != nullptr) {
            const CREATESTRUCTA &create = *reinterpret_cast<CBT_CREATEWNDA *>(lParam)->lpcs;
            if (create.hwndParent == active_->parent_) {
                const bool atom = HIWORD(reinterpret_cast<ULONG_PTR>(create.lpszClass)) == 0;
                active_->creations_.push_back({create.dwExStyle, atom ? "(atom)" : create.lpszClass,
                                               create.lpszName ? create.lpszName : "(null)", create.style, create.x,
                                               create.y, create.cx, create.cy, create.hMenu, create.hInstance,
                                               WindowProcOf(create.hwndParent)});
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static CreationWatcher *active_;
    HWND parent_;
    HHOOK hook_ = nullptr;
    std::vector<Creation> creations_;
};
CreationWatcher *CreationWatcher::active_ = nullptr;

TEST(CustomControls, HandsOutBothHooksInItsParameterBlock)
{
    EXPECT_NE(Hooks().dialogOpenProc, nullptr);
    EXPECT_NE(Hooks().dialogCloseProc, nullptr);
    EXPECT_EQ(Hooks().params, nullptr);
}

TEST(CustomControls, OpeningSubclassesTheDialogFirstAndPlacesTheComboBox)
{
    TestDialog dialog;
    const WNDPROC original = WindowProcOf(dialog.handle());
    CreationWatcher watcher(dialog.handle());

    EXPECT_EQ(Open(dialog.handle()), 0);
    const WNDPROC subclass = WindowProcOf(dialog.handle());
    EXPECT_NE(subclass, original);

    ASSERT_EQ(watcher.creations().size(), 1u);
    const Creation &created = watcher.creations()[0];
    EXPECT_EQ(created.exStyle, 0u);
    EXPECT_EQ(created.className, "combobox");
    EXPECT_EQ(created.text, "combobox1");
    EXPECT_EQ(static_cast<DWORD>(created.style), 0x50010203u);
    EXPECT_EQ(created.x, 10);
    EXPECT_EQ(created.y, 10);
    EXPECT_EQ(created.width, 160);
    EXPECT_EQ(created.height, 30);
    EXPECT_EQ(created.menu, nullptr);
    EXPECT_EQ(created.instance, GetModuleHandleA(nullptr)) << "the dialog's module, not the plug-in's";
    EXPECT_EQ(created.parentProc, subclass) << "the subclass is in place before the combo box is made";

    // The window as it stands on the dialog.
    HWND combo = dialog.ComboBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(dialog.ComboBoxCount(), 1);
    EXPECT_EQ(GetParent(combo), dialog.handle());
    EXPECT_EQ(GetDlgCtrlID(combo), 0);
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongA(combo, GWL_HINSTANCE)), GetModuleHandleA(nullptr));
    const LONG style = GetWindowLongA(combo, GWL_STYLE);
    EXPECT_EQ(style & 0x50010203, 0x50010203);
    EXPECT_EQ(style & (CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST), CBS_DROPDOWNLIST);
    EXPECT_EQ(style & CBS_SORT, 0);
    RECT place = {};
    GetWindowRect(combo, &place);
    MapWindowPoints(nullptr, dialog.handle(), reinterpret_cast<POINT *>(&place), 2);
    EXPECT_EQ(place.left, 10);
    EXPECT_EQ(place.top, 10);
    // Its height is the system's for a closed drop-down list; the 30 asked
    // for at creation (above) takes in the dropped-down part.
    EXPECT_EQ(place.right - place.left, 160);

    ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Entry(combo, 0), "ONE");
    EXPECT_EQ(Entry(combo, 1), "TWO");
    EXPECT_EQ(Entry(combo, 2), "THREE");
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);

    EXPECT_NE(Close(), 0);
    EXPECT_FALSE(IsWindow(combo));
    EXPECT_EQ(WindowProcOf(dialog.handle()), subclass) << "the subclass stays until the dialog goes";
}

// The filter run while the dialog handles a message already sees the
// selection as of that message: it was recorded before the message went on.
TEST(CustomControls, RecordsTheSelectionOnEveryMessageBeforePassingItOn)
{
    TestDialog dialog;
    Open(dialog.handle());
    std::string shownDuring;
    dialog.Answer(kTestMessage, 1, [&] { shownDuring = ShownWord(); });
    for (int index : {2, 1, 0, 2}) {
        SCOPED_TRACE(index);
        SendMessageA(dialog.ComboBox(), CB_SETCURSEL, index, 0);
        SendMessageA(dialog.handle(), kTestMessage, 0, 0);
        EXPECT_EQ(shownDuring, Entry(dialog.ComboBox(), index));
    }
    Close();
}

// A user's pick with the keyboard: the list moves its selection and tells
// the dialog, and that notification is the message that records it.
TEST(CustomControls, RecordsAKeyboardPickFromTheListsOwnNotification)
{
    TestDialog dialog;
    Open(dialog.handle());
    SendMessageA(dialog.ComboBox(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(dialog.ComboBox(), WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(SendMessageA(dialog.ComboBox(), CB_GETCURSEL, 0, 0), 2);
    EXPECT_NE(Close(), 0);
    EXPECT_EQ(ShownWord(), "THREE");
}

TEST(CustomControls, ThreeChosenStaysThreeAfterClosingAndLaterMessages)
{
    TestDialog dialog;
    Open(dialog.handle());
    SelectAndNotify(dialog, 2);
    EXPECT_NE(Close(), 0);
    EXPECT_EQ(ShownWord(), "THREE");

    // The dialog is still subclassed; its further messages find no combo box.
    SendMessageA(dialog.handle(), WM_NULL, 0, 0);
    SendMessageA(dialog.handle(), WM_COMMAND, IDOK, 0);
    ShowWindow(dialog.handle(), SW_SHOW);
    ShowWindow(dialog.handle(), SW_HIDE);
    EXPECT_EQ(ShownWord(), "THREE");
    dialog.Destroy();
    EXPECT_EQ(ShownWord(), "THREE");
    EXPECT_EQ(Close(), 0) << "no combo box is left to destroy";
}

TEST(CustomControls, ASecondDialogStartsAgainAtOne)
{
    {
        TestDialog first;
        Open(first.handle());
        SelectAndNotify(first, 1);
        Close();
    }
    ASSERT_EQ(ShownWord(), "TWO");

    TestDialog second;
    Open(second.handle());
    EXPECT_EQ(SendMessageA(second.ComboBox(), CB_GETCURSEL, 0, 0), 0);
    SendMessageA(second.handle(), WM_NULL, 0, 0);
    EXPECT_EQ(ShownWord(), "ONE");
    Close();
}

// -1 is the list's own answer when nothing is selected; 7 is a real
// selection once the test has given the list eight entries.
TEST(CustomControls, ASelectionOutsideTheThreeWordsShowsAnEmptyText)
{
    const struct {
        const char *name;
        int index;
        std::vector<const char *> extraEntries;
    } cases[] = {
        {"nothing selected", -1, {}},
        {"eighth entry", 7, {"FOUR", "FIVE", "SIX", "SEVEN", "EIGHT"}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestDialog dialog;
        Open(dialog.handle());
        for (const char *entry : test.extraEntries)
            SendMessageA(dialog.ComboBox(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        SelectAndNotify(dialog, test.index);
        ASSERT_EQ(SendMessageA(dialog.ComboBox(), CB_GETCURSEL, 0, 0), test.index);
        Close();

        const Shown shown = RunFilter();
        EXPECT_EQ(shown.result, KEL_RESULT_DONE);
        ASSERT_EQ(shown.boxes, 1u);
        EXPECT_EQ(shown.title, "Index");
        EXPECT_EQ(shown.text, "");
    }
}

TEST(CustomControls, PassesEveryMessageOnWithItsArgumentsAndAnswer)
{
    const struct {
        const char *name;
        UINT message;
        LRESULT answer;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"test message", kTestMessage, 0x1234ABCD, 0xDEADBEEF, 0x7F00FF01},
        {"negative answer", kTestMessage + 1, -2, 1, -1},
        {"system notification", WM_COMMAND, 77, MAKEWPARAM(0, CBN_SELCHANGE), 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestDialog dialog;
        dialog.Answer(test.message, test.answer);
        const WNDPROC original = WindowProcOf(dialog.handle());
        Open(dialog.handle());
        ASSERT_NE(WindowProcOf(dialog.handle()), original);
        const LPARAM lParam = test.message == WM_COMMAND ? reinterpret_cast<LPARAM>(dialog.ComboBox()) : test.lParam;

        for (const char *phase : {"open", "closed"}) {
            SCOPED_TRACE(phase);
            dialog.Answer(test.message, test.answer);
            EXPECT_EQ(SendMessageA(dialog.handle(), test.message, test.wParam, lParam), test.answer);
            ASSERT_EQ(dialog.arrivals().size(), 1u);
            EXPECT_EQ(dialog.arrivals()[0].wParam, test.wParam);
            EXPECT_EQ(dialog.arrivals()[0].lParam, lParam);
            if (std::strcmp(phase, "open") == 0)
                Close();
        }
    }
}

// Opening again before closing must not take the subclass for the
// dialog's own procedure (every message would then call it without end),
// and leaves one combo box, on the dialog opened last.
TEST(CustomControls, OpeningAgainWithoutClosingDoesNotRecurse)
{
    enum Way { SameDialogStillOpen, SameDialogClosedAndKept, AnotherDialogWhileOpen };
    const struct {
        const char *name;
        Way way;
    } cases[] = {
        {"the same dialog, still open", SameDialogStillOpen},
        {"the same dialog, closed but kept", SameDialogClosedAndKept},
        {"another dialog, the first still open", AnotherDialogWhileOpen},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestDialog first;
        TestDialog second;
        const WNDPROC firstOriginal = WindowProcOf(first.handle());
        Open(first.handle());
        const WNDPROC subclass = WindowProcOf(first.handle());
        if (test.way == SameDialogClosedAndKept)
            Close();
        TestDialog &last = test.way == AnotherDialogWhileOpen ? second : first;
        EXPECT_EQ(Open(last.handle()), 0);

        EXPECT_EQ(WindowProcOf(last.handle()), subclass);
        last.Answer(kTestMessage, 55);
        EXPECT_EQ(SendMessageA(last.handle(), kTestMessage, 3, 4), 55);
        EXPECT_EQ(last.arrivals().size(), 1u);
        EXPECT_EQ(last.ComboBoxCount(), 1);
        SelectAndNotify(last, 2);
        EXPECT_EQ(ShownWord(), "THREE");

        if (test.way == AnotherDialogWhileOpen) {
            EXPECT_EQ(first.ComboBoxCount(), 0) << "the earlier combo box is gone";
            EXPECT_EQ(WindowProcOf(first.handle()), firstOriginal) << "the earlier dialog has its own procedure back";
            first.Answer(kTestMessage, 66);
            second.Answer(kTestMessage, 55);
            EXPECT_EQ(SendMessageA(first.handle(), kTestMessage, 0, 0), 66);
            EXPECT_EQ(first.arrivals().size(), 1u);
            EXPECT_TRUE(second.arrivals().empty());
        }
        EXPECT_NE(Close(), 0);
        EXPECT_EQ(last.ComboBoxCount(), 0);
    }
}

// A host that destroys its dialog without closing it: the combo box goes
// with the dialog, and the messages that the dialog still gets while it is
// torn down (and any later message to a dialog that still runs through the
// subclass) must not ask the dead combo box, whose answer would be made up.
TEST(CustomControls, ADialogDestroyedWithoutClosingKeepsItsLastSelection)
{
    TestDialog kept; // closed earlier but still subclassed, as a host may leave it
    Open(kept.handle());
    Close();

    TestDialog dialog;
    Open(dialog.handle());
    SelectAndNotify(dialog, 1);
    HWND combo = dialog.ComboBox();
    dialog.Destroy();
    ASSERT_FALSE(IsWindow(combo));
    EXPECT_EQ(ShownWord(), "TWO");

    kept.Answer(kTestMessage, 9);
    EXPECT_EQ(SendMessageA(kept.handle(), kTestMessage, 0, 0), 9);
    EXPECT_EQ(ShownWord(), "TWO");
    EXPECT_EQ(Close(), 0) << "nothing is left to destroy";

    TestDialog next;
    Open(next.handle());
    SendMessageA(next.handle(), WM_NULL, 0, 0);
    EXPECT_EQ(ShownWord(), "ONE");
    Close();
}

// The filter reads the context's size and nothing else: no field written,
// no callback, no pixel; its box belongs to the window with the focus.
TEST(CustomControls, FilterShowsItsBoxOwnedByTheFocusAndTouchesNothingElse)
{
    TestSection image(3, 2, 24);
    const std::vector<BYTE> before = image.Snapshot();
    CallbackRecorder recorder;
    recorder.AnswerCancel(1);
    FocusWindow focus;
    MessageBoxWatcher watcher(IDOK);
    ContextBuilder builder;
    builder.Image(image.handle()).Callbacks().Points({{0, 0}, {2, 0}});
    const kelFilterContext copy = builder.context();

    EXPECT_EQ(FilterById("EXMPL_CREATE_CNTRL")(builder.get()), KEL_RESULT_DONE);
    ASSERT_EQ(watcher.boxes().size(), 1u);
    EXPECT_EQ(watcher.boxes()[0].title, "Index");
    EXPECT_EQ(watcher.boxes()[0].owner, focus.handle());
    EXPECT_TRUE(SameContext(builder.context(), copy));
    EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
    EXPECT_EQ(image.Snapshot(), before);
}

} // namespace

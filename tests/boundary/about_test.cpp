// The About hook: a real message box, its text, title, icon, owner and answer.
#include "tests/support/focus_window.h"
#include "tests/support/host_process.h"
#include "tests/support/plugin_under_test.h"
#include "win32/message_box_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(About, EveryDescriptorShowsTheSameWarningBox)
{
    // Stands before the first call: the box is modal, so aboutProc returns only once it is
    // answered.
    MessageBoxWatcher watcher(IDOK);
    DropFocus();
    for (uint32_t i = 0; i < Plugin().filterCount(); ++i) {
        SCOPED_TRACE(Plugin().filterHeader(i).id);
        // Forgets the previous descriptor's box, so the count of one below is this call's alone.
        watcher.Clear();
        EXPECT_EQ(Plugin().filterHeader(i).aboutProc(static_cast<int32_t>(i), -1), IDOK);
        ASSERT_EQ(watcher.boxes().size(), 1u);
        const CaughtMessageBox &box = watcher.boxes()[0];
        EXPECT_EQ(box.title, "About Plug-in");
        EXPECT_EQ(box.text, "KELPO Filter Example (BASALT)");
        EXPECT_TRUE(box.warningIcon);
        EXPECT_EQ(box.owner, nullptr);
    }
}

TEST(About, BoxIsOwnedByTheWindowWithTheFocus)
{
    FocusWindow window;
    // Without the focus here, the owner check below would say nothing about the hook.
    ASSERT_EQ(GetFocus(), window.handle());
    MessageBoxWatcher watcher(IDOK);
    Plugin().filterHeader(0).aboutProc(0, 0);
    ASSERT_EQ(watcher.boxes().size(), 1u);
    EXPECT_EQ(watcher.boxes()[0].owner, window.handle());
}

TEST(About, PassesTheBoxAnswerOn)
{
    DropFocus();
    // 42 is no standard button's id, so a hook answering with a fixed or translated value would
    // show.
    for (int answer : {IDOK, IDCANCEL, 42}) {
        SCOPED_TRACE(answer);
        MessageBoxWatcher watcher(answer);
        EXPECT_EQ(Plugin().filterHeader(0).aboutProc(0, 0), answer);
    }
}

// Under Wine a thread's hook also sees activation pass to boxes that other
// processes show on the same desktop: those are not the plug-in's to report.
TEST(About, AnotherProgramsBoxIsNotTakenForThePlugInsOwn)
{
    std::atomic<bool> done{false};
    auto showBoxes = [&done] {
        while (!done)
            RunHost({"about", PluginPath()});
    };
    std::thread first(showBoxes), second(showBoxes);
    // Each box of ours stays up a while, as a long text's does, so that the
    // other program's boxes come and go meanwhile.
    MessageBoxWatcher watcher(IDOK, [](const CaughtMessageBox &) { Sleep(100); });
    DropFocus();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        watcher.Clear();
        Plugin().filterHeader(0).aboutProc(0, 0);
        EXPECT_EQ(watcher.boxes().size(), 1u);
    }
    done = true;
    first.join();
    second.join();
}

} // namespace

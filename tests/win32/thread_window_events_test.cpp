// The thread's window events, shared by several listeners through one hook:
// each live listener hears each event of its own thread once, the newest
// first, and one that has gone hears nothing, even from within an event.
#include "win32/thread_window_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

// The system may make windows of its own on a thread along with ours.
const char kTitle[] = "heard";

// The events come in the ANSI form.
bool IsOurs(int code, LPARAM lParam)
{
    const CREATESTRUCTA *made = code == HCBT_CREATEWND ? reinterpret_cast<CBT_CREATEWNDA *>(lParam)->lpcs : nullptr;
    return made != nullptr && !IS_INTRESOURCE(made->lpszName) && lstrcmpA(made->lpszName, kTitle) == 0;
}

// A window made and destroyed on the calling thread.
void MakeWindow()
{
    const HWND window = CreateWindowExA(0, "STATIC", kTitle, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
}

ThreadWindowEvents::Handler Recorder(std::string &heard, char name)
{
    return [&heard, name](int code, WPARAM, LPARAM lParam) {
        if (IsOurs(code, lParam))
            heard += name;
    };
}

TEST(ThreadWindowEvents, EachListenerHearsEachWindowOnceTheNewestFirst)
{
    std::string heard;
    ThreadWindowEvents first(Recorder(heard, 'a'));
    ASSERT_TRUE(first.listening());
    {
        ThreadWindowEvents second(Recorder(heard, 'b'));
        ASSERT_TRUE(second.listening());
        MakeWindow();
        EXPECT_EQ(heard, "ba");
    }
    heard.clear();
    MakeWindow();
    EXPECT_EQ(heard, "a");
}

TEST(ThreadWindowEvents, NothingIsHeardOnceEveryListenerHasGone)
{
    std::string heard;
    { ThreadWindowEvents listener(Recorder(heard, 'a')); }
    MakeWindow();
    EXPECT_EQ(heard, "");
    ThreadWindowEvents again(Recorder(heard, 'b'));
    MakeWindow();
    EXPECT_EQ(heard, "b");
}

TEST(ThreadWindowEvents, AnotherThreadsWindowsAreNotHeard)
{
    std::string heard;
    ThreadWindowEvents listener(Recorder(heard, 'a'));
    std::thread([] { MakeWindow(); }).join();
    EXPECT_EQ(heard, "");
}

TEST(ThreadWindowEvents, AListenerEndedWithinAnEventDoesNotHearIt)
{
    std::string heard;
    auto older = std::make_unique<ThreadWindowEvents>(Recorder(heard, 'a'));
    ThreadWindowEvents newer([&](int code, WPARAM, LPARAM lParam) {
        if (IsOurs(code, lParam)) {
            heard += 'b';
            older.reset();
        }
    });
    MakeWindow();
    EXPECT_EQ(heard, "b");
}

} // namespace

#include "win32/message_box_watcher.h"

#include "win32/window_kind.h"
#include "win32/window_text.h"

namespace {

// The newest watcher of each thread, the one that answers.
thread_local MessageBoxWatcher *t_activeWatcher = nullptr;

struct IconSearch {
    HICON wanted;
    bool found;
};

BOOL CALLBACK FindIcon(HWND child, LPARAM lParam)
{
    auto *search = reinterpret_cast<IconSearch *>(lParam);
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) == search->wanted)
        search->found = true;
    // FALSE ends the enumeration at the first match.
    return !search->found;
}

bool ShowsWarningIcon(HWND window)
{
    // LoadIcon gives the shared system icon, so comparing handles is enough.
    IconSearch search = {LoadIcon(nullptr, IDI_WARNING), false};
    EnumChildWindows(window, FindIcon, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

MessageBoxWatcher::MessageBoxWatcher(int answer, Listener listener)
    : previous_(t_activeWatcher), answer_(answer), listener_(std::move(listener)),
      events_([this](int code, WPARAM wParam, LPARAM) {
          if (code == HCBT_ACTIVATE && t_activeWatcher == this)
              OnActivate(reinterpret_cast<HWND>(wParam));
      })
{
    t_activeWatcher = this;
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    t_activeWatcher = previous_;
}

void MessageBoxWatcher::OnActivate(HWND window)
{
    // Under Wine a thread's hook also sees activation pass to a box that
    // another process shows on the same desktop; only this thread's boxes
    // are the plug-in's.
    if (!IsMessageBox(window) || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return;
    // A box left to the user is activated again whenever it regains focus; record it once.
    if (window == lastBox_)
        return;
    lastBox_ = window;

    CaughtMessageBox box;
    box.title = WindowText(window);
    box.text = WindowText(GetDlgItem(window, kMessageBoxTextId));
    box.owner = GetWindow(window, GW_OWNER);
    box.warningIcon = ShowsWarningIcon(window);
    boxes_.push_back(box);
    if (listener_)
        listener_(box);
    if (answer_ != 0)
        EndDialog(window, answer_);
}

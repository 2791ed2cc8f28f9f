#include "message_box_watcher.h"

#include "window_kind.h"
#include "window_text.h"

namespace {

// Hooks carry no user data, so the watcher of each thread is found here.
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
    return !search->found;
}

bool ShowsWarningIcon(HWND window)
{
    IconSearch search = {LoadIcon(nullptr, IDI_WARNING), false};
    EnumChildWindows(window, FindIcon, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

MessageBoxWatcher::MessageBoxWatcher(int answer, Listener listener)
    : previous_(t_activeWatcher), answer_(answer), listener_(std::move(listener))
{
    t_activeWatcher = this;
    hook_ = SetWindowsHookExA(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    t_activeWatcher = previous_;
}

LRESULT CALLBACK MessageBoxWatcher::HookProc(int code, WPARAM wParam, LPARAM lParam)
{
    MessageBoxWatcher *watcher = t_activeWatcher;
    if (code == HCBT_ACTIVATE && watcher != nullptr)
        watcher->OnActivate(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(watcher != nullptr ? watcher->hook_ : nullptr, code, wParam, lParam);
}

void MessageBoxWatcher::OnActivate(HWND window)
{
    // Under Wine the hook also hears of boxes that other programs on the
    // same desktop show, as the foreground passes to them: they are neither
    // ours to record nor to end.
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId() || !IsMessageBox(window))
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

#include "window_closer.h"

#include "window_kind.h"
#include "window_text.h"

#include <algorithm>

namespace {

// Hooks carry no user data, so the closer of each thread is found here.
thread_local WindowCloser *t_activeCloser = nullptr;

bool Holds(const std::vector<HWND> &windows, HWND window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

WindowCloser::WindowCloser(bool closing, Listener listener)
    : previous_(t_activeCloser), closing_(closing), listener_(std::move(listener))
{
    t_activeCloser = this;
    hook_ = SetWindowsHookExA(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
}

WindowCloser::~WindowCloser()
{
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    t_activeCloser = previous_;
}

LRESULT CALLBACK WindowCloser::HookProc(int code, WPARAM wParam, LPARAM lParam)
{
    WindowCloser *closer = t_activeCloser;
    if (code == HCBT_CREATEWND && closer != nullptr && closer->closing_)
        closer->opened_.push_back(reinterpret_cast<HWND>(wParam));
    if (code == HCBT_ACTIVATE && closer != nullptr)
        closer->Close(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(closer != nullptr ? closer->hook_ : nullptr, code, wParam, lParam);
}

void WindowCloser::Close(HWND window)
{
    // Activation passes to no window at all when the last one goes, or under
    // Wine now and then to a window the process had before; only those made
    // while a call ran are the plug-in's. Message boxes are the message-box
    // watcher's to answer.
    if (window == nullptr || !closing_ || !Holds(opened_, window) || Holds(exempt_, window) ||
        Holds(closed_, window) || IsMessageBox(window))
        return;
    closed_.push_back(window);
    titles_.push_back(WindowText(window));
    if (listener_)
        listener_(titles_.back());
    if (IsDialogWindow(window))
        EndDialog(window, IDCANCEL);
    else
        PostMessageA(window, WM_CLOSE, 0, 0);
}

void CloseWindowsDuringCall(bool during)
{
    if (t_activeCloser != nullptr)
        t_activeCloser->closing_ = during;
}

void ExemptFromClosing(HWND window)
{
    if (t_activeCloser != nullptr)
        t_activeCloser->exempt_.push_back(window);
}

std::vector<std::string> TakeClosedWindows()
{
    std::vector<std::string> titles;
    if (t_activeCloser != nullptr)
        titles.swap(t_activeCloser->titles_);
    return titles;
}

std::string WindowName(const std::string &title)
{
    return title.empty() ? "a window without a title" : "the window \"" + title + "\"";
}

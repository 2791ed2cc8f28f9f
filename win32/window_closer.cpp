#include "win32/window_closer.h"

#include "win32/window_kind.h"
#include "win32/window_text.h"

#include <algorithm>

namespace {

// The newest closer of each thread, the one that closes and the one the
// functions below act on.
thread_local WindowCloser *t_activeCloser = nullptr;

bool Holds(const std::vector<HWND> &windows, HWND window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

WindowCloser::WindowCloser(bool closing, Listener listener)
    : previous_(t_activeCloser), closing_(closing), listener_(std::move(listener)),
      events_([this](int code, WPARAM wParam, LPARAM) {
          if (t_activeCloser == this)
              OnWindowEvent(code, reinterpret_cast<HWND>(wParam));
      })
{
    t_activeCloser = this;
}

WindowCloser::~WindowCloser()
{
    t_activeCloser = previous_;
}

void WindowCloser::OnWindowEvent(int code, HWND window)
{
    if (code == HCBT_CREATEWND && closing_)
        opened_.push_back(window);
    if (code == HCBT_ACTIVATE)
        Close(window);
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

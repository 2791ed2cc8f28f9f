// Closes every window that a plug-in opens on this thread (made while a call
// into it runs), as soon as it is activated: an About box or a dialog of its own runs a modal loop that
// would otherwise wait for a user who is not there. Message boxes are left
// to the message-box watcher, and the caller's own windows are exempted by
// name. Dialogs end with IDCANCEL; other windows get WM_CLOSE.
#pragma once

#include "win32/thread_window_events.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class WindowCloser {
  public:
    // Hears the title of each window as it is closed.
    using Listener = std::function<void(const std::string &title)>;

    // `closing` says whether windows are closed from the start or only once
    // CloseWindowsDuringCall(true) says a call into the plug-in runs.
    explicit WindowCloser(bool closing = false, Listener listener = nullptr);
    ~WindowCloser();
    WindowCloser(const WindowCloser &) = delete;
    WindowCloser &operator=(const WindowCloser &) = delete;

  private:
    friend void CloseWindowsDuringCall(bool during);
    friend void ExemptFromClosing(HWND window);
    friend std::vector<std::string> TakeClosedWindows();

    void OnWindowEvent(int code, HWND window);
    void Close(HWND window);

    WindowCloser *previous_ = nullptr;
    bool closing_;
    Listener listener_;
    std::vector<HWND> opened_; // made on this thread while windows were being closed
    std::vector<HWND> exempt_;
    std::vector<HWND> closed_;
    std::vector<std::string> titles_;
    ThreadWindowEvents events_; // last: it hears nothing before the rest is made
};

// The functions below act on this thread's closer, and do nothing without one.

// Windows are closed only while a call into the plug-in runs: those the
// caller makes between calls are its own.
void CloseWindowsDuringCall(bool during);

// A window of the caller's own, which the closer leaves alone.
void ExemptFromClosing(HWND window);

// The titles of the windows closed since the last call, oldest first.
std::vector<std::string> TakeClosedWindows();

// "the window \"About\"", or "a window without a title", for a message.
std::string WindowName(const std::string &title);

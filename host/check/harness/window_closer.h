// Closes every window that the plug-in opens on the checker's thread, as
// soon as it is activated: an About box or a dialog of its own runs a modal
// loop that would otherwise wait for a user who is not there. Message boxes
// are left to the message-box watcher, and the checker's own windows are
// exempted by name. Dialogs end with IDCANCEL; other windows get WM_CLOSE.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class WindowCloser {
  public:
    WindowCloser();
    ~WindowCloser();
    WindowCloser(const WindowCloser &) = delete;
    WindowCloser &operator=(const WindowCloser &) = delete;
};

// Windows are closed only while a call into the plug-in runs: those the
// checker makes between calls are its own.
void CloseWindowsDuringCall(bool during);

// A window of the checker's own, which the closer leaves alone.
void ExemptFromClosing(HWND window);

// The titles of the windows closed since the last call, oldest first.
std::vector<std::string> TakeClosedWindows();

// "the window \"About\"", or "a window without a title", for a message.
std::string WindowName(const std::string &title);

// Dialogs and message boxes of the window's thread, the plug-ins' as well as
// the workbench's own, come up centred on the window, as in an editor, not
// on the screen, and above its status bar where they fit: the bar shows the
// run they belong to. Each is placed once, as it is first activated, so a
// box the user moved stays where it was put.
#pragma once

#include "win32/thread_window_events.h"

#include <windows.h>

#include <memory>

class DialogPlacement {
public:
    // Places the thread's dialogs over `window` from now on; false when the
    // thread's window events cannot be heard.
    bool Install(HWND window);

private:
    void OnWindowEvent(int code, HWND window);

    HWND window_ = nullptr;
    std::unique_ptr<ThreadWindowEvents> events_;
};

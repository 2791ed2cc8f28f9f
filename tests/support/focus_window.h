// A plain top-level window of the test's own that holds the keyboard focus
// while it lives, to see who owns the plug-in's message boxes.
#pragma once

#include <windows.h>

class FocusWindow {
public:
    FocusWindow();
    ~FocusWindow();
    FocusWindow(const FocusWindow &) = delete;
    FocusWindow &operator=(const FocusWindow &) = delete;

    HWND handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

// Makes sure that no window of this thread has the focus.
void DropFocus();

/*
 * Opens a small visible window and gives it the focus, which belongs to a thread, so create it on
 * the thread under test.
 */
#include "tests/support/focus_window.h"

FocusWindow::FocusWindow()
{
    window_ = CreateWindowExA(0, "STATIC", "kelpo test focus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(window_);
    SetFocus(window_);
}

FocusWindow::~FocusWindow()
{
    DestroyWindow(window_);
}

void DropFocus()
{
    SetFocus(nullptr);
}

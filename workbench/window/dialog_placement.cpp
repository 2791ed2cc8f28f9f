#include "window/dialog_placement.h"

#include <commctrl.h>

#include <algorithm>

namespace {

const wchar_t kPlacedProperty[] = L"KelpoWorkbench.Placed";

bool IsDialog(HWND window)
{
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"#32770") == 0;
}

// The top of the status bar, in screen coordinates; the window's bottom
// when it has none.
LONG StatusBarTop(HWND window, const RECT &frame)
{
    const HWND bar = FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
    RECT rect = {};
    if (bar == nullptr || !IsWindowVisible(bar) || !GetWindowRect(bar, &rect))
        return frame.bottom;
    return rect.top;
}

void Place(HWND dialog, HWND owner)
{
    RECT frame = {}, box = {};
    if (!GetWindowRect(owner, &frame) || !GetWindowRect(dialog, &box))
        return;
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    LONG left = frame.left + (frame.right - frame.left - width) / 2;
    LONG top = frame.top + (frame.bottom - frame.top - height) / 2;
    // Up off the status bar, as far as the window's top allows.
    top = (std::max)(frame.top, (std::min)(top, StatusBarTop(owner, frame) - height));
    // Whole on the screen the window is on.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT &work = monitor.rcWork;
        left = (std::max)(work.left, (std::min)(left, work.right - width));
        top = (std::max)(work.top, (std::min)(top, work.bottom - height));
    }
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

bool DialogPlacement::Install(HWND window)
{
    window_ = window;
    events_ = std::make_unique<ThreadWindowEvents>(
        [this](int code, WPARAM wParam, LPARAM) { OnWindowEvent(code, reinterpret_cast<HWND>(wParam)); });
    return events_->listening();
}

// HCBT_ACTIVATE comes before a dialog or a message box is first shown,
// after its own code has sized and placed it.
void DialogPlacement::OnWindowEvent(int code, HWND window)
{
    if (code != HCBT_ACTIVATE || !IsWindow(window_) || IsIconic(window_) != FALSE)
        return;
    if (window != window_ && IsDialog(window) && GetPropW(window, kPlacedProperty) == nullptr) {
        SetPropW(window, kPlacedProperty, reinterpret_cast<HANDLE>(1));
        Place(window, window_);
    }
}

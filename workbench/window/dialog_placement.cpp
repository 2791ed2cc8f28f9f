#include "dialog_placement.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// One window per thread takes the dialogs: the workbench has one.
HWND g_window = nullptr;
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

void Place(HWND dialog)
{
    RECT frame = {}, box = {};
    if (!GetWindowRect(g_window, &frame) || !GetWindowRect(dialog, &box))
        return;
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    LONG left = frame.left + (frame.right - frame.left - width) / 2;
    LONG top = frame.top + (frame.bottom - frame.top - height) / 2;
    // Up off the status bar, as far as the window's top allows.
    top = (std::max)(frame.top, (std::min)(top, StatusBarTop(g_window, frame) - height));
    // Whole on the screen the window is on.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(g_window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT &work = monitor.rcWork;
        left = (std::max)(work.left, (std::min)(left, work.right - width));
        top = (std::max)(work.top, (std::min)(top, work.bottom - height));
    }
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// HCBT_ACTIVATE comes before a dialog or a message box is first shown,
// after its own code has sized and placed it.
LRESULT CALLBACK OnWindowEvent(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && g_window != nullptr && IsWindow(g_window) && IsIconic(g_window) == FALSE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        if (window != g_window && IsDialog(window) && GetPropW(window, kPlacedProperty) == nullptr) {
            SetPropW(window, kPlacedProperty, reinterpret_cast<HANDLE>(1));
            Place(window);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool DialogPlacement::Install(HWND window)
{
    g_window = window;
    hook_ = SetWindowsHookExW(WH_CBT, OnWindowEvent, nullptr, GetCurrentThreadId());
    return hook_ != nullptr;
}

DialogPlacement::~DialogPlacement()
{
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    g_window = nullptr;
}

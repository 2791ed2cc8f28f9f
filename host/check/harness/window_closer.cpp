/*
 * Hooks activation events on the constructing thread and closes the windows that turn up while a
 * plug-in call is marked as running. The hook callback takes no context argument, so the hook
 * handle, the call flag and the window lists are shared at file level. A WindowCloser must be
 * alive and CloseWindowsDuringCall(true) in force for anything to be closed; the titles gather
 * until TakeClosedWindows empties them.
 */
#include "window_closer.h"

#include "window_text.h"

#include <algorithm>

namespace {

HHOOK g_hook = nullptr;
bool g_inCall = false;
std::vector<HWND> g_exempt;
std::vector<HWND> g_closed;
std::vector<std::string> g_titles;

bool IsDialog(HWND window)
{
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    return lstrcmpA(className, "#32770") == 0;
}

// The system gives a message box's text control this identifier; the
// message-box watcher answers those.
bool IsMessageBox(HWND window)
{
    return IsDialog(window) && GetDlgItem(window, 0xFFFF) != nullptr;
}

void Close(HWND window)
{
    const bool exempt = std::find(g_exempt.begin(), g_exempt.end(), window) != g_exempt.end();
    const bool closing = std::find(g_closed.begin(), g_closed.end(), window) != g_closed.end();
    if (!g_inCall || exempt || closing || IsMessageBox(window))
        return;
    // The window is listed before it is told to close, so a further activation while it is still
    // closing neither closes it twice nor repeats its title.
    g_closed.push_back(window);
    g_titles.push_back(WindowText(window));
    if (IsDialog(window))
        EndDialog(window, IDCANCEL);
    else
        PostMessageA(window, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK OnCbtEvent(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE)
        Close(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

} // namespace

WindowCloser::WindowCloser()
{
    g_hook = SetWindowsHookExA(WH_CBT, OnCbtEvent, nullptr, GetCurrentThreadId());
}

WindowCloser::~WindowCloser()
{
    if (g_hook != nullptr)
        UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
}

void CloseWindowsDuringCall(bool during)
{
    g_inCall = during;
}

void ExemptFromClosing(HWND window)
{
    g_exempt.push_back(window);
}

std::vector<std::string> TakeClosedWindows()
{
    std::vector<std::string> titles;
    titles.swap(g_titles);
    return titles;
}

std::string WindowName(const std::string &title)
{
    return title.empty() ? "a window without a title" : "the window \"" + title + "\"";
}

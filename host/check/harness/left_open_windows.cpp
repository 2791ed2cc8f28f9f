/*
 * Compares the thread's windows with a set taken earlier by ThreadWindows, and destroys the new
 * ones whose code lies in the given module. Both sets must come from the same thread, as the
 * enumeration covers the calling thread only and DestroyWindow works only on a thread's own
 * windows. Titles are read first, while the windows still exist.
 */
#include "check/harness/left_open_windows.h"

#include "win32/window_kind.h"
#include "win32/window_text.h"

namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows)
{
    reinterpret_cast<std::set<HWND> *>(windows)->insert(window);
    return TRUE;
}

bool InModule(LONG_PTR address, HMODULE module)
{
    HMODULE owner = nullptr;
    // Without the unchanged-refcount flag each query would add a reference and keep the module
    // loaded.
    return address != 0 &&
           GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(address), &owner) &&
           owner == module;
}

bool IsPluginWindow(HWND window, HMODULE plugin)
{
    // DWLP_DLGPROC has a meaning only for dialogs, so the kind is tested before the read.
    return InModule(GetWindowLongPtrA(window, GWLP_WNDPROC), plugin) ||
           (IsDialogWindow(window) && InModule(GetWindowLongPtrA(window, DWLP_DLGPROC), plugin));
}

} // namespace

std::set<HWND> ThreadWindows()
{
    std::set<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<std::string> DestroyLeftOpen(const std::set<HWND> &before, HMODULE plugin)
{
    std::vector<std::string> titles;
    for (HWND window : ThreadWindows()) {
        if (before.count(window) != 0 || !IsPluginWindow(window, plugin))
            continue;
        titles.push_back(WindowText(window));
        DestroyWindow(window);
    }
    return titles;
}

#include "win32/window_kind.h"

bool IsDialogWindow(HWND window)
{
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    return lstrcmpA(className, "#32770") == 0;
}

bool IsMessageBox(HWND window)
{
    return IsDialogWindow(window) && GetDlgItem(window, kMessageBoxTextId) != nullptr;
}

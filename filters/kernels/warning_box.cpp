/*
 * Blocks the calling thread in a one-button ANSI message box until dismissed.
 */
#include "kernels/warning_box.h"

#include <windows.h>

int ShowWarningBox(const char *text, const char *title)
{
    return MessageBoxA(GetFocus(), text, title, MB_ICONWARNING);
}

// What kind of top-level window a plug-in opened: a dialog (the system's
// dialog class) or, among dialogs, a message box.
#pragma once

#include <windows.h>

// The identifier the system gives a message box's text control.
constexpr int kMessageBoxTextId = 0xFFFF;

bool IsDialogWindow(HWND window);

// A dialog with the text control that the system gives every message box.
bool IsMessageBox(HWND window);

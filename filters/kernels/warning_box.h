// Every message the plug-in shows is a modal warning box owned by the window
// that has the keyboard focus (none is fine: the box is then unowned).
#pragma once

int ShowWarningBox(const char *text, const char *title);

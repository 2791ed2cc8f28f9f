// Dialogs and message boxes of the window's thread, the plug-ins' as well as
// the workbench's own, come up centred on the window, as in an editor, not
// on the screen, and above its status bar where they fit: the bar shows the
// run they belong to. Each is placed once, as it is first activated, so a
// box the user moved stays where it was put.
#pragma once

#include <windows.h>

class DialogPlacement {
public:
    DialogPlacement() = default;
    ~DialogPlacement();
    DialogPlacement(const DialogPlacement &) = delete;
    DialogPlacement &operator=(const DialogPlacement &) = delete;

    // Places the thread's dialogs over `window` from now on.
    bool Install(HWND window);

private:
    HHOOK hook_ = nullptr;
};

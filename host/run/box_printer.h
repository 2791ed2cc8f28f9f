// How kelhost meets the plug-in's message boxes: by default it answers each
// with OK and prints it on stdout as one line "[TITLE] TEXT"; any other
// window the plug-in opens on the thread (a modal dialog of its own) is
// closed, with one line saying so. Interactive runs leave them to the user.
#pragma once

#include "win32/message_box_watcher.h"
#include "win32/window_closer.h"

#include <memory>

struct UnattendedWindows {
    MessageBoxWatcher boxes;
    WindowCloser others;

    UnattendedWindows();
};

// What to keep alive while the plug-in runs; null when interactive.
std::unique_ptr<UnattendedWindows> AnswerAndPrintBoxes(bool interactive);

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

    // `closing`: whether windows are closed from the start, or only while
    // CloseWindowsDuringCall says a call into the plug-in runs.
    explicit UnattendedWindows(bool closing);
};

// Sets the hooks above once, for as long as it lives on this thread: each
// call under AnsweredWhileCalled on the thread then uses them, the closer
// closing windows only while the call runs, instead of setting and
// removing hooks of its own. A batch's worker, which shows no windows of
// its own, keeps one from file to file: under Wine the two hooks cost four
// requests for each file to the server that every worker shares.
class LastingUnattendedWindows {
public:
    LastingUnattendedWindows();
    ~LastingUnattendedWindows();
    LastingUnattendedWindows(const LastingUnattendedWindows &) = delete;
    LastingUnattendedWindows &operator=(const LastingUnattendedWindows &) = delete;

private:
    UnattendedWindows windows_;
    LastingUnattendedWindows *previous_;
};

// Answers and prints the plug-in's boxes, and closes its other windows,
// while it lives (a call into the plug-in): through this thread's lasting
// hooks, or through hooks of its own. Nothing when interactive.
class AnsweredWhileCalled {
public:
    explicit AnsweredWhileCalled(bool interactive);
    ~AnsweredWhileCalled();
    AnsweredWhileCalled(const AnsweredWhileCalled &) = delete;
    AnsweredWhileCalled &operator=(const AnsweredWhileCalled &) = delete;

private:
    std::unique_ptr<UnattendedWindows> own_;
    bool lasting_ = false;
};

// Watches for the message boxes that a plug-in shows on this thread and, by
// default, answers each one itself. The boxes are real system message boxes:
// each is seen as it is activated (through the thread's window events), its
// title, text, owner and icon read, and it is ended with the chosen answer.
// Watchers nest: the newest on a thread is the one that watches.
#pragma once

#include "win32/thread_window_events.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct CaughtMessageBox {
    std::string title;
    std::string text;
    HWND owner = nullptr;
    bool warningIcon = false; // shows the system's warning icon
};

class MessageBoxWatcher {
public:
    using Listener = std::function<void(const CaughtMessageBox &)>;

    // `answer` is what each box returns to its caller; 0 leaves the boxes to the user.
    explicit MessageBoxWatcher(int answer = IDOK, Listener listener = nullptr);
    ~MessageBoxWatcher();

    MessageBoxWatcher(const MessageBoxWatcher &) = delete;
    MessageBoxWatcher &operator=(const MessageBoxWatcher &) = delete;

    void SetAnswer(int answer) { answer_ = answer; }
    const std::vector<CaughtMessageBox> &boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    void OnActivate(HWND window);

    HWND lastBox_ = nullptr;
    MessageBoxWatcher *previous_ = nullptr;
    int answer_;
    Listener listener_;
    std::vector<CaughtMessageBox> boxes_;
    ThreadWindowEvents events_; // last: it hears nothing before the rest is made
};

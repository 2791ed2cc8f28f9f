// Watches for the message boxes that a plug-in shows on this thread and, by
// default, answers each one itself. The boxes are real system message boxes:
// a CBT hook sees each one as it is activated, reads its title, text, owner
// and icon, and ends it with the chosen answer.
#pragma once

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
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    void OnActivate(HWND window);

    HHOOK hook_ = nullptr;
    HWND lastBox_ = nullptr;
    MessageBoxWatcher *previous_ = nullptr;
    int answer_;
    Listener listener_;
    std::vector<CaughtMessageBox> boxes_;
};

// The window events of this thread (a window made, activated, ...: what a
// CBT hook sees), heard by whoever asks while their listener lives. One
// hook per thread serves them all, however many there are: the message-box
// watcher, the closer of a plug-in's windows and the workbench's dialog
// placement share it. The newest listener hears each event first, as the
// newest of separate hooks would.
#pragma once

#include <windows.h>

#include <functional>

class ThreadWindowEvents {
public:
    // `code`, `wParam` and `lParam` as a CBT hook gets them.
    using Handler = std::function<void(int code, WPARAM wParam, LPARAM lParam)>;

    explicit ThreadWindowEvents(Handler handler);
    ~ThreadWindowEvents();
    ThreadWindowEvents(const ThreadWindowEvents &) = delete;
    ThreadWindowEvents &operator=(const ThreadWindowEvents &) = delete;

    // False when the thread's hook could not be installed (GetLastError says why).
    bool listening() const { return listening_; }

private:
    friend struct ThreadHook;
    Handler handler_;
    bool listening_ = false;
};

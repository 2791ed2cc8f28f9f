#include "win32/thread_window_events.h"

#include <algorithm>
#include <vector>

// Hooks carry no user data, so each thread's hook and listeners are kept here.
struct ThreadHook {
    HHOOK hook = nullptr;
    std::vector<ThreadWindowEvents *> listeners; // the newest last

    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam);
    bool Listens(const ThreadWindowEvents *listener) const
    {
        return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
    }
};

namespace {

thread_local ThreadHook t_hook;

} // namespace

// A listener may end an event's window, which raises further events here
// at once, and a listener may come or go in between: each event goes to the
// listeners it found, those still listening when their turn comes.
LRESULT CALLBACK ThreadHook::Proc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code >= 0) {
        const std::vector<ThreadWindowEvents *> listeners = t_hook.listeners;
        for (auto listener = listeners.rbegin(); listener != listeners.rend(); ++listener)
            if (t_hook.Listens(*listener))
                (*listener)->handler_(code, wParam, lParam);
    }
    return CallNextHookEx(t_hook.hook, code, wParam, lParam);
}

// The hook is the ANSI one, which the watcher and the closer always had:
// under Wine, with the wide one, kelhost hung running the example's bitmap
// filter on a selection, a filter that shows a box through MessageBoxA.
ThreadWindowEvents::ThreadWindowEvents(Handler handler) : handler_(std::move(handler))
{
    if (t_hook.hook == nullptr)
        t_hook.hook = SetWindowsHookExA(WH_CBT, ThreadHook::Proc, nullptr, GetCurrentThreadId());
    listening_ = t_hook.hook != nullptr;
    if (listening_)
        t_hook.listeners.push_back(this);
}

ThreadWindowEvents::~ThreadWindowEvents()
{
    if (!listening_)
        return;
    t_hook.listeners.erase(std::find(t_hook.listeners.begin(), t_hook.listeners.end(), this));
    if (t_hook.listeners.empty()) {
        UnhookWindowsHookEx(t_hook.hook);
        t_hook.hook = nullptr;
    }
}

// The counting wrappers for what the plug-in can leave open or running in
// the system beyond handles and memory: registry keys (advapi32), the
// thread's timers, window hooks and window classes (user32). A timer, a hook
// or a class calls back into the plug-in's code, so one left after the
// unload would run code that is no longer there; under the message dispatch
// such a fault is swallowed, and the checker removes them itself.
#include "check/harness/resource_ledger.h"
#include "win32/import_redirect.h"

namespace {

ResourceLedger &Ledger()
{
    return ResourceLedger::Instance();
}

// A key the call opened, counted when it succeeded. The predefined keys
// (HKEY_CURRENT_USER and the others) are not the plug-in's to close.
LONG TrackKey(LONG status, const HKEY *key, const char *creator)
{
    // The handle is read through the pointer only after the status shows success, as a failed call
    // may leave it unset. The wrappers pass the pointer and not its value, so the order in which
    // their arguments are evaluated does not matter.
    if (status == ERROR_SUCCESS && key != nullptr && *key != nullptr)
        Ledger().Created(*key, ResourceKind::RegistryKey, creator);
    return status;
}

// Like the other wrappers here, hands the system's own answer back unchanged, so the plug-in sees
// the same result as without the counting. The creator's name, A or W form included, is kept for
// messages.
LONG WINAPI CountedRegOpenKeyExA(HKEY parent, LPCSTR path, DWORD options, REGSAM access, PHKEY key)
{
    return TrackKey(RegOpenKeyExA(parent, path, options, access, key), key, "RegOpenKeyExA");
}

LONG WINAPI CountedRegOpenKeyExW(HKEY parent, LPCWSTR path, DWORD options, REGSAM access, PHKEY key)
{
    return TrackKey(RegOpenKeyExW(parent, path, options, access, key), key, "RegOpenKeyExW");
}

LONG WINAPI CountedRegOpenKeyA(HKEY parent, LPCSTR path, PHKEY key)
{
    return TrackKey(RegOpenKeyA(parent, path, key), key, "RegOpenKeyA");
}

LONG WINAPI CountedRegOpenKeyW(HKEY parent, LPCWSTR path, PHKEY key)
{
    return TrackKey(RegOpenKeyW(parent, path, key), key, "RegOpenKeyW");
}

// Counted whether the key was made or was there already, since either way the plug-in holds an
// open handle that it has to close. Which of the two happened goes back through `made`, untouched.
LONG WINAPI CountedRegCreateKeyExA(HKEY parent, LPCSTR path, DWORD reserved, LPSTR type, DWORD options,
                                   REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD made)
{
    return TrackKey(RegCreateKeyExA(parent, path, reserved, type, options, access, security, key, made), key,
                    "RegCreateKeyExA");
}

LONG WINAPI CountedRegCreateKeyExW(HKEY parent, LPCWSTR path, DWORD reserved, LPWSTR type, DWORD options,
                                   REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD made)
{
    return TrackKey(RegCreateKeyExW(parent, path, reserved, type, options, access, security, key, made), key,
                    "RegCreateKeyExW");
}

LONG WINAPI CountedRegCreateKeyA(HKEY parent, LPCSTR path, PHKEY key)
{
    return TrackKey(RegCreateKeyA(parent, path, key), key, "RegCreateKeyA");
}

LONG WINAPI CountedRegCreateKeyW(HKEY parent, LPCWSTR path, PHKEY key)
{
    return TrackKey(RegCreateKeyW(parent, path, key), key, "RegCreateKeyW");
}

LONG WINAPI CountedRegCloseKey(HKEY key)
{
    const LONG status = RegCloseKey(key);
    // A close that failed leaves the key on the ledger as still open.
    if (status == ERROR_SUCCESS)
        Ledger().Deleted(key, HandleFamily::Registry);
    return status;
}

// Only the thread's own timers (no window) are counted: a window's timers
// end with the window, which is the host's or closed by the checker.
UINT_PTR WINAPI CountedSetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    // Without a window the system picks the timer's id itself, so the ledger records the returned
    // id and not the one asked for.
    const UINT_PTR timer = SetTimer(window, id, elapse, proc);
    if (window == nullptr && timer != 0)
        Ledger().Created(reinterpret_cast<const void *>(timer), ResourceKind::Timer, "SetTimer");
    return timer;
}

BOOL WINAPI CountedKillTimer(HWND window, UINT_PTR id)
{
    const BOOL killed = KillTimer(window, id);
    // For a timer without a window, `id` is the value SetTimer returned, the same one
    // CountedSetTimer recorded. Window timers were never recorded, so they are left out here too.
    if (killed && window == nullptr)
        Ledger().Deleted(reinterpret_cast<const void *>(id), HandleFamily::Timer);
    return killed;
}

HHOOK WINAPI CountedSetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE module, DWORD thread)
{
    // The hook handle itself is the ledger's key, and CountedUnhookWindowsHookEx takes the entry
    // out by the same value.
    const HHOOK hook = SetWindowsHookExA(type, proc, module, thread);
    Ledger().Created(hook, ResourceKind::WindowHook, "SetWindowsHookExA");
    return hook;
}

HHOOK WINAPI CountedSetWindowsHookExW(int type, HOOKPROC proc, HINSTANCE module, DWORD thread)
{
    const HHOOK hook = SetWindowsHookExW(type, proc, module, thread);
    Ledger().Created(hook, ResourceKind::WindowHook, "SetWindowsHookExW");
    return hook;
}

BOOL WINAPI CountedUnhookWindowsHookEx(HHOOK hook)
{
    const BOOL removed = UnhookWindowsHookEx(hook);
    // Only a hook that was really removed leaves the ledger; otherwise it stays there for
    // RemoveCallingIntoPlugin.
    if (removed)
        Ledger().Deleted(hook, HandleFamily::Hook);
    return removed;
}

// A class is known by its atom, with the module it was registered for.
ATOM TrackClass(ATOM atom, HINSTANCE module, const char *creator)
{
    // Atom 0 means the registration failed. The atom is widened to pointer size to serve as the
    // ledger's key, and the module goes in as the owner because Remove needs both to unregister
    // the class.
    if (atom != 0)
        Ledger().Created(reinterpret_cast<const void *>(uintptr_t(atom)), ResourceKind::WindowClass, creator,
                         reinterpret_cast<uintptr_t>(module));
    return atom;
}

ATOM WINAPI CountedRegisterClassA(const WNDCLASSA *type)
{
    // A null description still goes to the system, which refuses it; the test only keeps the
    // wrapper from reading hInstance through it.
    return TrackClass(RegisterClassA(type), type != nullptr ? type->hInstance : nullptr, "RegisterClassA");
}

ATOM WINAPI CountedRegisterClassW(const WNDCLASSW *type)
{
    return TrackClass(RegisterClassW(type), type != nullptr ? type->hInstance : nullptr, "RegisterClassW");
}

ATOM WINAPI CountedRegisterClassExA(const WNDCLASSEXA *type)
{
    return TrackClass(RegisterClassExA(type), type != nullptr ? type->hInstance : nullptr, "RegisterClassExA");
}

ATOM WINAPI CountedRegisterClassExW(const WNDCLASSEXW *type)
{
    return TrackClass(RegisterClassExW(type), type != nullptr ? type->hInstance : nullptr, "RegisterClassExW");
}

// The atom of a class named by its atom or its name, before it goes.
template <typename Char, typename ClassInfo>
ATOM AtomOf(const Char *name, HINSTANCE module, BOOL(WINAPI *info)(HINSTANCE, const Char *, ClassInfo *))
{
    // Windows lets an atom stand in place of the name pointer, with the high bits zero: the value
    // 0xC001 is the atom 0xC001 and must not be read as a string.
    if (IS_INTRESOURCE(name))
        return static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    ClassInfo type = {};
    // GetClassInfoEx needs the structure's size filled in before the call.
    type.cbSize = sizeof(type);
    // The lookup's result is declared BOOL but is taken as the class's atom; 0 means that no such
    // class was found.
    return static_cast<ATOM>(info(module, name, &type));
}

BOOL WINAPI CountedUnregisterClassA(LPCSTR name, HINSTANCE module)
{
    // Has to come before the unregistering, after which the name no longer leads to an atom and
    // the ledger's entry could not be found.
    const ATOM atom = AtomOf<char, WNDCLASSEXA>(name, module, GetClassInfoExA);
    const BOOL removed = UnregisterClassA(name, module);
    if (removed && atom != 0)
        Ledger().Deleted(reinterpret_cast<const void *>(uintptr_t(atom)), HandleFamily::WindowClass);
    return removed;
}

BOOL WINAPI CountedUnregisterClassW(LPCWSTR name, HINSTANCE module)
{
    // The wide name needs the wide lookup; the atom it gives is the same kind of key as in the
    // ANSI wrapper.
    const ATOM atom = AtomOf<wchar_t, WNDCLASSEXW>(name, module, GetClassInfoExW);
    const BOOL removed = UnregisterClassW(name, module);
    if (removed && atom != 0)
        Ledger().Deleted(reinterpret_cast<const void *>(uintptr_t(atom)), HandleFamily::WindowClass);
    return removed;
}

// One import to redirect: the DLL and function as the plug-in imports them, and the function to
// put in their place.
struct Wrapper {
    const char *dll;
    const char *function;
    const void *replacement;
};

// A wrapper takes effect only through its row here. The casts to a plain pointer hide the types
// from the compiler, so each replacement must match the system function's parameters, result and
// WINAPI convention by hand.
const Wrapper kWrappers[] = {
    {"advapi32.dll", "RegOpenKeyExA", reinterpret_cast<const void *>(CountedRegOpenKeyExA)},
    {"advapi32.dll", "RegOpenKeyExW", reinterpret_cast<const void *>(CountedRegOpenKeyExW)},
    {"advapi32.dll", "RegOpenKeyA", reinterpret_cast<const void *>(CountedRegOpenKeyA)},
    {"advapi32.dll", "RegOpenKeyW", reinterpret_cast<const void *>(CountedRegOpenKeyW)},
    {"advapi32.dll", "RegCreateKeyExA", reinterpret_cast<const void *>(CountedRegCreateKeyExA)},
    {"advapi32.dll", "RegCreateKeyExW", reinterpret_cast<const void *>(CountedRegCreateKeyExW)},
    {"advapi32.dll", "RegCreateKeyA", reinterpret_cast<const void *>(CountedRegCreateKeyA)},
    {"advapi32.dll", "RegCreateKeyW", reinterpret_cast<const void *>(CountedRegCreateKeyW)},
    {"advapi32.dll", "RegCloseKey", reinterpret_cast<const void *>(CountedRegCloseKey)},
    {"user32.dll", "SetTimer", reinterpret_cast<const void *>(CountedSetTimer)},
    {"user32.dll", "KillTimer", reinterpret_cast<const void *>(CountedKillTimer)},
    {"user32.dll", "SetWindowsHookExA", reinterpret_cast<const void *>(CountedSetWindowsHookExA)},
    {"user32.dll", "SetWindowsHookExW", reinterpret_cast<const void *>(CountedSetWindowsHookExW)},
    {"user32.dll", "UnhookWindowsHookEx", reinterpret_cast<const void *>(CountedUnhookWindowsHookEx)},
    {"user32.dll", "RegisterClassA", reinterpret_cast<const void *>(CountedRegisterClassA)},
    {"user32.dll", "RegisterClassW", reinterpret_cast<const void *>(CountedRegisterClassW)},
    {"user32.dll", "RegisterClassExA", reinterpret_cast<const void *>(CountedRegisterClassExA)},
    {"user32.dll", "RegisterClassExW", reinterpret_cast<const void *>(CountedRegisterClassExW)},
    {"user32.dll", "UnregisterClassA", reinterpret_cast<const void *>(CountedUnregisterClassA)},
    {"user32.dll", "UnregisterClassW", reinterpret_cast<const void *>(CountedUnregisterClassW)},
};

// Calls the system directly and leaves the ledger alone, because the entries were already taken
// out of it. Kinds other than these three are passed over.
void Remove(const LiveResource &left)
{
    switch (left.kind) {
    case ResourceKind::Timer:
        // The null window matches how the timer was recorded: only timers without a window are
        // counted. KillTimer reaches timers of the calling thread, so this has to run on the
        // thread that set them.
        KillTimer(nullptr, left.handle);
        break;
    case ResourceKind::WindowHook:
        UnhookWindowsHookEx(reinterpret_cast<HHOOK>(left.handle));
        break;
    case ResourceKind::WindowClass:
        // An atom names the class whichever form registered it, so the ANSI call serves for
        // classes registered through the W functions too.
        UnregisterClassA(MAKEINTATOM(left.handle), reinterpret_cast<HINSTANCE>(left.owner));
        break;
    default:
        break;
    }
}

} // namespace

void InstallSystemObjectWrappers(HMODULE plugin)
{
    // The result is not looked at: a plug-in need not import all of these functions. Calls made
    // before the redirect are not counted.
    for (const Wrapper &wrapper : kWrappers)
        RedirectImport(plugin, wrapper.dll, wrapper.function, wrapper.replacement);
}

std::vector<LiveResource> RemoveCallingIntoPlugin()
{
    // Taking the entries gives this function the list to work through and then to return, so the
    // caller can still tell what the plug-in left behind.
    std::vector<LiveResource> left = Ledger().TakeCallingIntoPlugin();
    for (const LiveResource &resource : left)
        Remove(resource);
    // Messages of a killed timer already posted would still be dispatched.
    MSG message;
    // The messages are removed without being dispatched, so no timer procedure runs. The null
    // window covers the thread's whole queue, and the equal bounds limit the removal to WM_TIMER.
    while (PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    return left;
}

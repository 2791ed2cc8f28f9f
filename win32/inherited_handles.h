// The handles a child process is to inherit, and no others. CreateProcessW
// with bInheritHandles set hands the child every inheritable handle the
// parent has open at that moment, whichever thread opened it: a file being
// written elsewhere in the process stays open in the child for as long as
// it runs, so that the parent cannot open it again. A process attribute
// list (PROC_THREAD_ATTRIBUTE_HANDLE_LIST) names exactly the ones it gets.
//
//     InheritedHandles handles({in, out, err});
//     STARTUPINFOEXW startup = handles.Startup();
//     ... fill startup.StartupInfo ...
//     CreateProcessW(..., TRUE, flags | handles.CreationFlags(), ..., &startup.StartupInfo, ...);
#pragma once

#include <windows.h>

#include <vector>

class InheritedHandles {
public:
    // Each handle must be inheritable; a handle named twice is listed once.
    explicit InheritedHandles(std::vector<HANDLE> handles);
    ~InheritedHandles();
    InheritedHandles(const InheritedHandles &) = delete;
    InheritedHandles &operator=(const InheritedHandles &) = delete;

    // False on a system without attribute lists (before Windows Vista), or
    // when the list could not be made: the child then inherits every
    // inheritable handle, as it always did there.
    bool listed() const { return list_ != nullptr; }
    // An empty start-up record, extended with the list when there is one.
    STARTUPINFOEXW Startup() const;
    // EXTENDED_STARTUPINFO_PRESENT when there is a list, to add to the
    // creation flags.
    DWORD CreationFlags() const { return listed() ? EXTENDED_STARTUPINFO_PRESENT : 0; }

private:
    std::vector<HANDLE> handles_; // the list points into this
    std::vector<BYTE> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

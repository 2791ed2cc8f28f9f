// The plug-in's library entry under the counting wrappers. The loader tells
// a callback registered with LdrRegisterDllNotification that a library has
// been mapped after its imports are bound and before its entry runs; the
// watch points that library's imports at the wrappers there, so that the
// ledger counts what the entry makes at the load and deletes at the unload.
#pragma once

#include <windows.h>

#include <string>

class EntryWatch {
public:
    // Watches every load of the library whose file is `fileName` (its name
    // alone, without a folder) while the watch lives.
    explicit EntryWatch(const std::wstring &fileName);
    ~EntryWatch();
    EntryWatch(const EntryWatch &) = delete;
    EntryWatch &operator=(const EntryWatch &) = delete;

    // False on a system without load notifications (older than Vista): the
    // entry's calls then go uncounted.
    bool active() const { return cookie_ != nullptr; }

private:
    std::wstring fileName_;
    void *cookie_ = nullptr;
};

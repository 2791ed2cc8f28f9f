// A new file written beside its target under a name of its own, then put in
// the target's place whole: the way every file the programs write is
// written, so that a failed, cancelled or killed run leaves what was there.
//
// The temporary name, TARGET.PROGRAM-PID-RANDOM.tmp, is created with
// CREATE_NEW, so it never follows a file or link that already stands there
// (a new random part is tried on a clash), and everything after is done
// through the handle that created it: the writes, the flush and the rename.
// No other name is ever opened, so nothing can be slipped in between.
#pragma once

#include "win32/kernel_handle.h"

#include <windows.h>

#include <string>

class TemporaryFile {
public:
    // A new, empty file beside `target`; not open(), with the Windows error in
    // `error`, when it cannot be made. Temporary files of `program` beside
    // the target whose runs have ended are removed first, the first time
    // this process writes into that folder.
    TemporaryFile(const std::wstring &target, const wchar_t *program, DWORD &error);
    // Removes the file unless it was put in the target's place.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool open() const { return static_cast<bool>(file_); }
    // Write through this handle only.
    HANDLE handle() const { return file_.get(); }
    const std::wstring &path() const { return path_; }

    // Flushes the file to the disk when it replaces an existing target, then
    // renames it over the target. False, with the Windows error, when it
    // cannot: the target is then as it was and the temporary file is gone.
    bool ReplaceTarget(DWORD &error);

private:
    std::wstring target_;
    std::wstring path_;
    KernelHandle file_;
    bool replaced_ = false;
};

// Writes `bytes` as the whole new contents of `target`, through a
// TemporaryFile. False, with the Windows error, when it cannot.
bool WriteWholeFile(const std::wstring &target, const std::string &bytes, const wchar_t *program, DWORD &error);

// Removes the temporary files of `program` in `folder` (ending in a
// separator, or empty for the current folder) whose process has ended. Only
// names of the form above are touched.
void RemoveStaleTemporaries(const std::wstring &folder, const wchar_t *program);

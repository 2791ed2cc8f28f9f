// An output written under a temporary name beside its target and renamed
// over the target only once complete, so that a failed, cancelled or killed
// run leaves whatever was there before, byte for byte. The writers write
// through handle(): the temporary file is never opened again by name.
#pragma once

#include "win32/temporary_file.h"

#include <string>

class ReplacementFile {
public:
    explicit ReplacementFile(const std::string &target);

    // False, with a reason in `error`, when no temporary file could be made
    // beside the target.
    bool Opened(std::string &error) const;
    HANDLE handle() const { return temporary_.handle(); }

    // Puts the written file in the target's place; false, with a reason in
    // `error`, when it cannot (the target is then untouched).
    bool Commit(std::string &error);

private:
    std::string target_;
    DWORD createError_ = 0;
    TemporaryFile temporary_;
};

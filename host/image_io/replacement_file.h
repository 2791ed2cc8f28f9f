// An output written under a temporary name beside its target and renamed
// over the target only once complete, so that a failed, cancelled or killed
// run leaves whatever was there before, byte for byte.
#pragma once

#include <string>

class ReplacementFile {
public:
    explicit ReplacementFile(const std::string &target);
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Where to write the new contents.
    const std::string &path() const { return temporary_; }

    // Puts the written file in the target's place; false, with a reason in
    // `error`, when it cannot (the target is then untouched).
    bool Commit(std::string &error);

private:
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

// Where a picture's bytes are read from: a file by its path, or bytes
// already in memory (what came on standard input), which have no name to be
// opened by again. The readers of every format take one, so that a picture
// reads the same either way.
#pragma once

#include "win32/kernel_handle.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using ImageBytes = std::shared_ptr<const std::vector<BYTE>>;

class ImageSource {
public:
    // The file at `path`, opened for reading; not opened() when it cannot be.
    explicit ImageSource(const std::string &path);
    // `bytes`, called `name` in messages.
    ImageSource(ImageBytes bytes, const std::string &name);

    // The path, or the name given to the bytes.
    const std::string &name() const { return name_; }
    bool opened() const { return bytes_ != nullptr || static_cast<bool>(file_); }
    // Why the file could not be opened: the Windows error, 0 when it was.
    DWORD openError() const { return openError_; }
    uint64_t size() const { return size_; }
    // The bytes in memory; null for a file.
    const ImageBytes &bytes() const { return bytes_; }

    // Exactly `count` bytes from `offset`; false when there are fewer.
    bool ReadAt(uint64_t offset, void *into, uint64_t count) const;

private:
    std::string name_;
    KernelHandle file_;
    ImageBytes bytes_;
    uint64_t size_ = 0;
    DWORD openError_ = 0;
};

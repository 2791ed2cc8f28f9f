/*
 * Gives random access to a picture's bytes through one bounds-checked ReadAt, which copies from
 * memory when bytes_ is set and otherwise reads the file in chunks.
 */
#include "image_io/image_source.h"

#include "image_io/file_bytes.h"
#include "win32/wide_text.h"

#include <algorithm>
#include <cstring>

ImageSource::ImageSource(const std::string &path)
    : name_(path), file_(CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr))
{
    if (!file_)
        openError_ = GetLastError();
    LARGE_INTEGER size = {};
    if (file_ && GetFileSizeEx(file_.get(), &size))
        size_ = static_cast<uint64_t>(size.QuadPart);
}

// `bytes` must not be null; size_ is taken from the member because the parameter has been moved
// from.
ImageSource::ImageSource(ImageBytes bytes, const std::string &name)
    : name_(name), bytes_(std::move(bytes)), size_(bytes_->size())
{
}

bool ImageSource::ReadAt(uint64_t offset, void *into, uint64_t count) const
{
    // Written so that nothing wraps, as offset + count could: with size 10 and offset 8, a count
    // of 3 exceeds the 2 left.
    if (offset > size_ || count > size_ - offset)
        return false;
    if (bytes_) {
        std::memcpy(into, bytes_->data() + offset, static_cast<size_t>(count));
        return true;
    }
    auto *target = static_cast<unsigned char *>(into);
    while (count != 0) {
        // `count` may exceed a DWORD, so at most 64 MiB go at once: 150 MiB are read as 64, 64 and
        // 22.
        const DWORD chunk = static_cast<DWORD>(std::min<uint64_t>(count, 1u << 26));
        if (!::ReadAt(file_.get(), offset, target, chunk))
            return false;
        target += chunk;
        offset += chunk;
        count -= chunk;
    }
    return true;
}

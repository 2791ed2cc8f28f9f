/*
 * Keeps a growing byte block behind the COM stream calls. Read and Write move the inherited
 * `position_`, while SetSize changes only the length, so the position may come to lie past the
 * end.
 */
#include "image_io/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A 32-bit process holds no more than this in one block.
constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

} // namespace

ComPtr<MemoryStream> MemoryStream::Create()
{
    ComPtr<MemoryStream> stream;
    *stream.put() = new MemoryStream();
    return stream;
}

HRESULT MemoryStream::Read(void *into, ULONG size, ULONG *got)
{
    const uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const ULONG read = static_cast<ULONG>(std::min<uint64_t>(size, available));
    if (read != 0)
        std::memcpy(into, bytes_.data() + position_, read);
    position_ += read;
    if (got != nullptr)
        *got = read;
    // A short read, even one of 0 bytes at the end, is still a success code: only S_FALSE and
    // `got` tell the caller.
    return read == size ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void *from, ULONG size, ULONG *written)
{
    // Zeroed first, so both refusals below report 0 bytes; they also leave the contents and the
    // position as they were.
    if (written != nullptr)
        *written = 0;
    const uint64_t end = position_ + size;
    if (end > kMaxBytes)
        return STG_E_MEDIUMFULL;
    try {
        if (end > bytes_.size())
            bytes_.resize(static_cast<size_t>(end)); // a gap before `position_` is zeros
    } catch (const std::bad_alloc &) {
        // An exception must not leave a COM method, so it becomes a result code.
        return E_OUTOFMEMORY;
    }
    if (size != 0)
        std::memcpy(bytes_.data() + position_, from, size);
    position_ = end;
    if (written != nullptr)
        *written = size;
    return S_OK;
}

HRESULT MemoryStream::SetSize(ULARGE_INTEGER size)
{
    if (size.QuadPart > kMaxBytes)
        return STG_E_MEDIUMFULL;
    try {
        bytes_.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT MemoryStream::Stat(STATSTG *stat, DWORD)
{
    *stat = {};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = bytes_.size();
    stat->grfMode = STGM_READWRITE;
    return S_OK;
}

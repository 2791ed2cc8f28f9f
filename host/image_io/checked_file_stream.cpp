/*
 * Serves reads and writes on a file handle while holding back small consecutive writes as one run
 * in memory. Write extends the run, and Flush hands it to the file through WriteAt, which records
 * the first error. Read, SetSize, Commit and Finish flush first, so that they act on a file
 * holding what was written so far. Finish belongs after the last write.
 */
#include "image_io/checked_file_stream.h"

#include "win32/system_error_text.h"

#include <algorithm>

namespace {

constexpr size_t kRunBytes = 1 << 20;

} // namespace

ComPtr<CheckedFileStream> CheckedFileStream::OnFile(HANDLE file)
{
    ComPtr<CheckedFileStream> stream;
    *stream.put() = new CheckedFileStream(file);
    return stream;
}

bool CheckedFileStream::Finish(std::string &error)
{
    LARGE_INTEGER size = {};
    // The flush has to come before the size check, because end_ already counts gathered bytes that
    // the file lacks.
    if (Flush() && (!GetFileSizeEx(file_, &size) || uint64_t(size.QuadPart) != end_))
        firstError_ = ERROR_DISK_FULL; // the system kept fewer bytes than it accepted
    if (firstError_ != 0)
        error = SystemErrorText(firstError_);
    return firstError_ == 0;
}

HRESULT CheckedFileStream::Read(void *into, ULONG size, ULONG *got)
{
    if (!Flush())
        return HRESULT_FROM_WIN32(firstError_);
    DWORD read = 0;
    if (!MoveTo(position_) || !ReadFile(file_, into, size, &read, nullptr))
        return HRESULT_FROM_WIN32(GetLastError());
    position_ += read;
    if (got != nullptr)
        *got = read;
    return read == size ? S_OK : S_FALSE;
}

HRESULT CheckedFileStream::Write(const void *from, ULONG size, ULONG *written)
{
    if (written != nullptr)
        *written = 0;
    const bool continues = position_ == gatheredAt_ + gathered_.size();
    // A run must stay contiguous, so a write elsewhere, such as one going back to fill in a
    // header, sends the run out first.
    if ((!continues || gathered_.size() + size > kRunBytes) && !Flush())
        return HRESULT_FROM_WIN32(firstError_);
    // Nothing is gathered at this point: even one gathered byte plus this size passes the limit
    // and was flushed above.
    if (size >= kRunBytes) {
        DWORD put = 0;
        const HRESULT result = WriteAt(position_, from, size, put);
        position_ += put;
        if (written != nullptr)
            *written = put;
        return result;
    }
    if (gathered_.empty())
        gatheredAt_ = position_;
    const BYTE *bytes = static_cast<const BYTE *>(from);
    gathered_.insert(gathered_.end(), bytes, bytes + size);
    position_ += size;
    // A write over earlier bytes leaves the end where it was.
    end_ = std::max(end_, position_);
    if (written != nullptr)
        *written = size;
    return S_OK;
}

bool CheckedFileStream::Flush()
{
    DWORD put = 0;
    if (firstError_ == 0 && !gathered_.empty())
        WriteAt(gatheredAt_, gathered_.data(), static_cast<ULONG>(gathered_.size()), put);
    // The run is dropped even after a failure: firstError_ keeps the outcome, and no later run is
    // written.
    gathered_.clear();
    return firstError_ == 0;
}

bool CheckedFileStream::MoveTo(uint64_t where)
{
    // The file pointer moved, then a plain read or write, rather than one
    // at an OVERLAPPED position: under Wine that reports its completion to
    // the server, a request each, where moving the pointer stays within
    // the process.
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(where);
    return SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) != FALSE;
}

HRESULT CheckedFileStream::WriteAt(uint64_t where, const void *from, ULONG size, DWORD &put)
{
    const BOOL ok = MoveTo(where) && WriteFile(file_, from, size, &put, nullptr);
    end_ = std::max(end_, where + put);
    if (ok && put == size)
        return S_OK;
    // A short write that the system calls a success has no error code of its own, so it counts as
    // a full disk.
    const DWORD error = ok ? ERROR_DISK_FULL : GetLastError();
    if (firstError_ == 0)
        firstError_ = error;
    return HRESULT_FROM_WIN32(error);
}

HRESULT CheckedFileStream::SetSize(ULARGE_INTEGER size)
{
    // Bytes flushed after the cut could lengthen the file again.
    if (!Flush())
        return HRESULT_FROM_WIN32(firstError_);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size.QuadPart);
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file_))
        return HRESULT_FROM_WIN32(GetLastError());
    end_ = size.QuadPart;
    return S_OK;
}

HRESULT CheckedFileStream::Commit(DWORD)
{
    return Flush() ? S_OK : HRESULT_FROM_WIN32(firstError_);
}

HRESULT CheckedFileStream::Stat(STATSTG *stat, DWORD)
{
    *stat = {};
    // The size includes gathered bytes; no name is given, whatever the flags ask.
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = end_;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
}

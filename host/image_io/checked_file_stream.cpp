#include "checked_file_stream.h"

#include "system_error_text.h"

#include <algorithm>

ComPtr<CheckedFileStream> CheckedFileStream::OnFile(HANDLE file)
{
    ComPtr<CheckedFileStream> stream;
    *stream.put() = new CheckedFileStream(file);
    return stream;
}

bool CheckedFileStream::Finish(std::string &error)
{
    LARGE_INTEGER size = {};
    if (firstError_ == 0 && (!GetFileSizeEx(file_, &size) || uint64_t(size.QuadPart) != end_))
        firstError_ = ERROR_DISK_FULL; // the system kept fewer bytes than it accepted
    if (firstError_ != 0)
        error = SystemErrorText(firstError_);
    return firstError_ == 0;
}

HRESULT CheckedFileStream::Read(void *into, ULONG size, ULONG *got)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(position_);
    at.OffsetHigh = static_cast<DWORD>(position_ >> 32);
    DWORD read = 0;
    if (!ReadFile(file_, into, size, &read, &at) && GetLastError() != ERROR_HANDLE_EOF)
        return HRESULT_FROM_WIN32(GetLastError());
    position_ += read;
    if (got != nullptr)
        *got = read;
    return read == size ? S_OK : S_FALSE;
}

HRESULT CheckedFileStream::Write(const void *from, ULONG size, ULONG *written)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(position_);
    at.OffsetHigh = static_cast<DWORD>(position_ >> 32);
    DWORD put = 0;
    const BOOL ok = WriteFile(file_, from, size, &put, &at);
    if (written != nullptr)
        *written = put;
    position_ += put;
    end_ = std::max(end_, position_);
    if (ok && put == size)
        return S_OK;
    const DWORD error = ok ? ERROR_DISK_FULL : GetLastError();
    if (firstError_ == 0)
        firstError_ = error;
    return HRESULT_FROM_WIN32(error);
}

HRESULT CheckedFileStream::SetSize(ULARGE_INTEGER size)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size.QuadPart);
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file_))
        return HRESULT_FROM_WIN32(GetLastError());
    end_ = size.QuadPart;
    return S_OK;
}

HRESULT CheckedFileStream::Stat(STATSTG *stat, DWORD)
{
    *stat = {};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = end_;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
}

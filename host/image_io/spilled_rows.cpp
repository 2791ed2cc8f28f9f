/*
 * Keeps rows of one fixed size back to back in a temporary file, so that a row's place is its
 * number times the row size. Create must succeed first, as it opens the file and sets the size
 * that Append and Row rely on. Both give an explicit offset for each transfer, so reading a row
 * does not disturb where the next one is appended.
 */
#include "spilled_rows.h"

#include "file_bytes.h"
#include "system_error_text.h"

#include <vector>

namespace {

std::string FileFailure(DWORD code)
{
    return "cannot keep the picture's rows in a temporary file (" + SystemErrorText(code) + ")";
}

} // namespace

bool SpilledRows::Create(size_t rowBytes, std::string &error)
{
    std::vector<wchar_t> folder(MAX_PATH + 1);
    std::vector<wchar_t> name(MAX_PATH + 1);
    // With 0 as its number, GetTempFileNameW also creates an empty file to reserve the name, which
    // CreateFileW then opens over.
    if (GetTempPathW(MAX_PATH + 1, folder.data()) == 0 || GetTempFileNameW(folder.data(), L"kel", 0, name.data()) == 0) {
        error = FileFailure(GetLastError());
        return false;
    }
    file_.reset(CreateFileW(name.data(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file_) {
        error = FileFailure(GetLastError());
        // The reserved file would stay behind, since delete-on-close works only through an opened
        // handle. The error is worded first because this call can change the last error.
        DeleteFileW(name.data());
        return false;
    }
    rowBytes_ = rowBytes;
    appended_ = 0;
    return true;
}

bool SpilledRows::Append(const BYTE *row, std::string &error)
{
    OVERLAPPED at = {};
    const unsigned long long offset = appended_ * rowBytes_;
    // The 64-bit offset is split in two: 5,000,000,000 becomes a high part of 1 and a low part of
    // 705,032,704.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD put = 0;
    const BOOL ok = WriteFile(file_.get(), row, static_cast<DWORD>(rowBytes_), &put, &at);
    if (!ok || put != rowBytes_) {
        // A short write that reports success sets no error code, so it is reported as a full disk.
        error = FileFailure(ok ? ERROR_DISK_FULL : GetLastError());
        return false;
    }
    ++appended_;
    return true;
}

HRESULT SpilledRows::Row(int y, BYTE *into) const
{
    if (ReadAt(file_.get(), static_cast<unsigned long long>(y) * rowBytes_, into, static_cast<DWORD>(rowBytes_)))
        return S_OK;
    const DWORD code = GetLastError();
    // A read that came up short may leave no error code, and HRESULT_FROM_WIN32 of 0 would be
    // S_OK; end of file is returned instead.
    return code != ERROR_SUCCESS ? HRESULT_FROM_WIN32(code) : HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
}

#include "win32/whole_file_read.h"

#include "win32/kernel_handle.h"

#include <algorithm>

bool ReadWholeFile(const std::wstring &path, std::string &bytes, DWORD &error)
{
    // Shared as the C runtime shares the files it opens: a file that another
    // program still has open for writing reads as far as it is written.
    const KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.get(), &size)) {
        error = GetLastError();
        return false;
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 26));
        DWORD got = 0;
        if (!ReadFile(file.get(), &bytes[done], chunk, &got, nullptr)) {
            error = GetLastError();
            return false;
        }
        if (got == 0)
            break; // it shrank meanwhile
        done += got;
    }
    bytes.resize(done);
    return true;
}

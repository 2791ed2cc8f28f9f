#include "image_io/file_bytes.h"

bool ReadAt(HANDLE file, uint64_t offset, void *into, DWORD size)
{
    // The file pointer moved, then a plain read, rather than a read at an
    // OVERLAPPED position: under Wine a read at a position reports its
    // completion to the server, a request each, where moving the pointer
    // and reading stay within the process. A small JPEG's header is looked
    // at in eight reads before it is decoded.
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadFile(file, into, size, &got, nullptr) &&
           got == size;
}

/*
 * Moves bytes between memory and the standard handles in chunks. ReserveStandardOutput keeps a
 * duplicate of the output handle in g_reservedOutput and points the standard output of both the C
 * runtime and the system at standard error. WriteStandardOutput then writes to the duplicate, or
 * to the current standard output while nothing is reserved.
 */
#include "win32/standard_streams.h"

#include "win32/kernel_handle.h"
#include "win32/system_error_text.h"

#include <io.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr DWORD kChunk = 1u << 20;

// The handle that standard output had when it was reserved; none before.
KernelHandle g_reservedOutput;

bool IsHandle(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A pipe whose writer has gone ends the input, as the end of a file does.
bool IsEndOfInput(DWORD error)
{
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF;
}

} // namespace

bool ReadStandardInput(std::vector<BYTE> &bytes, std::string &error)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!IsHandle(input)) {
        error = "there is no standard input to read";
        return false;
    }
    // GetConsoleMode succeeds only on a console handle, so its success is the test; the mode
    // itself is not used.
    if (GetConsoleMode(input, &mode)) {
        error = "standard input is a terminal: pipe a picture in ('< FILE' or 'cat FILE |')";
        return false;
    }
    LARGE_INTEGER size = {};
    // Only a disk file tells its size beforehand. The size merely spares reallocations: the loop
    // below still reads until the end, whatever was reserved.
    if (GetFileType(input) == FILE_TYPE_DISK && GetFileSizeEx(input, &size))
        bytes.reserve(static_cast<size_t>(size.QuadPart));
    for (;;) {
        const size_t had = bytes.size();
        // Makes room for a full chunk, then cuts back to what arrived, since a pipe may deliver
        // less than was asked for.
        bytes.resize(had + kChunk);
        DWORD got = 0;
        const BOOL read = ReadFile(input, bytes.data() + had, kChunk, &got, nullptr);
        // Taken before the resize, whose memory calls could overwrite the thread's last error.
        const DWORD failure = read ? 0 : GetLastError();
        bytes.resize(had + got);
        // A file ends with a successful read of zero bytes; a pipe whose writer has gone ends with
        // an error, handled below.
        if (read && got == 0)
            return true;
        if (!read) {
            if (IsEndOfInput(failure))
                return true;
            error = "cannot read standard input: " + SystemErrorText(failure);
            return false;
        }
    }
}

bool ReserveStandardOutput(std::string &error)
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE process = GetCurrentProcess();
    DWORD mode = 0;
    if (IsHandle(output) && GetConsoleMode(output, &mode)) {
        error = "standard output is a terminal, where a picture shows as garbage: send it to a file or a program "
                "('> FILE' or '| PROGRAM')";
        return false;
    }
    HANDLE own = nullptr;
    if (!IsHandle(output) || !DuplicateHandle(process, output, process, &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return true; // nothing to keep: the picture's write fails with its own line
    g_reservedOutput.reset(own);
    // Text still buffered belongs to the old output; flushed after the _dup2 it would land on
    // standard error.
    std::fflush(stdout);
    // The C runtime's descriptor 1 becomes a copy of standard error; this
    // closes its own handle to the output, which the copy above keeps open.
    _dup2(_fileno(stderr), _fileno(stdout));
    // For code that takes its output from GetStdHandle instead of the C runtime's descriptor.
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    return true;
}

bool WriteStandardOutput(const BYTE *bytes, size_t size, std::string &error)
{
    const HANDLE output = g_reservedOutput ? g_reservedOutput.get() : GetStdHandle(STD_OUTPUT_HANDLE);
    if (!IsHandle(output)) {
        error = "there is no standard output to write to";
        return false;
    }
    while (size != 0) {
        // The minimum is taken in size_t, before the cast: a size of exactly 4 GiB cast first
        // would become 0.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, kChunk));
        DWORD written = 0;
        // A write that succeeds but takes nothing counts as a failure, or the loop would never
        // end. If it leaves no error code, it is reported as a full disk.
        if (!WriteFile(output, bytes, chunk, &written, nullptr) || written == 0) {
            const DWORD failure = GetLastError();
            const bool closed =
                failure == ERROR_BROKEN_PIPE || failure == ERROR_NO_DATA || failure == ERROR_PIPE_NOT_CONNECTED;
            error = closed ? "cannot write standard output: its reader closed the pipe"
                           : "cannot write standard output: " + SystemErrorText(failure != 0 ? failure : ERROR_DISK_FULL);
            return false;
        }
        // Advances by what was taken, not by the chunk, so the rest of a partial write goes out in
        // the next round.
        bytes += written;
        size -= written;
    }
    return true;
}

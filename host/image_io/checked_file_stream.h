// A file as the stream that the image writers write to, which remembers
// every failed or short write. An encoder may go on past a failed write and
// still report success; the host asks the stream instead, and checks that
// the file holds every byte written.
//
// Writes are gathered into runs of up to 1 MB before they reach the file:
// encoders write a kilobyte or a few at a time, and under Wine every write
// to a file is a request to its server, which all of a batch's workers
// share.
#pragma once

#include "image_io/stream_base.h"
#include "win32/com_ptr.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CheckedFileStream : public StreamBase {
public:
    // A stream over `file`, a new empty file open for reading and writing,
    // which stays the caller's to close.
    static ComPtr<CheckedFileStream> OnFile(HANDLE file);

    // Writes what is gathered; true when every write reached the file and
    // the file on disk is as long as what was written.
    bool Finish(std::string &error);

    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void *into, ULONG size, ULONG *got) override;
    HRESULT STDMETHODCALLTYPE Write(const void *from, ULONG size, ULONG *written) override;
    // IStream
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *stat, DWORD flags) override;

private:
    explicit CheckedFileStream(HANDLE file) : file_(file) {}

    uint64_t End() const override { return end_; }
    // Writes the gathered run to the file at its place; false, remembering
    // why, when the file takes less.
    bool Flush();
    HRESULT WriteAt(uint64_t where, const void *from, ULONG size, DWORD &put);
    bool MoveTo(uint64_t where);

    HANDLE file_;
    uint64_t end_ = 0;      // one past the last byte written, gathered or in the file
    DWORD firstError_ = 0;  // of the first write that failed or fell short
    std::vector<BYTE> gathered_; // bytes written from gatheredAt_ on, not yet in the file
    uint64_t gatheredAt_ = 0;
};

// A file as the stream that the imaging codecs write to, which remembers
// every failed or short write. Some encoders (this runtime's TIFF encoder)
// go on past a failed write and still report success; the host asks the
// stream instead, and checks that the file holds every byte written.
#pragma once

#include "com_ptr.h"
#include "stream_base.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CheckedFileStream : public StreamBase {
public:
    // A stream over `file`, a new empty file open for reading and writing,
    // which stays the caller's to close.
    static ComPtr<CheckedFileStream> OnFile(HANDLE file);

    // True when every write reached the file and the file on disk is as
    // long as what was written.
    bool Finish(std::string &error);

    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void *into, ULONG size, ULONG *got) override;
    HRESULT STDMETHODCALLTYPE Write(const void *from, ULONG size, ULONG *written) override;
    // IStream
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *stat, DWORD flags) override;

private:
    explicit CheckedFileStream(HANDLE file) : file_(file) {}

    uint64_t End() const override { return end_; }

    HANDLE file_;
    uint64_t end_ = 0;      // one past the last byte written
    DWORD firstError_ = 0;  // of the first write that failed or fell short
};

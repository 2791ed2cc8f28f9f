// A file as the stream that the imaging codecs write to, which remembers
// every failed or short write. Some encoders (this runtime's TIFF encoder)
// go on past a failed write and still report success; the host asks the
// stream instead, and checks that the file holds every byte written.
//
// Writes are gathered into runs of up to 1 MB before they reach the file:
// encoders write a kilobyte or a few at a time (this runtime's JPEG
// encoder 1 KB), and under Wine every write to a file is a request to its
// server, which all of a batch's workers share.
#pragma once

#include "com_ptr.h"

#include <objidl.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CheckedFileStream : public IStream {
public:
    // A stream over `file`, a new empty file open for reading and writing,
    // which stays the caller's to close.
    static ComPtr<CheckedFileStream> OnFile(HANDLE file);

    // Writes what is gathered; true when every write reached the file and
    // the file on disk is as long as what was written.
    bool Finish(std::string &error);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void *into, ULONG size, ULONG *got) override;
    HRESULT STDMETHODCALLTYPE Write(const void *from, ULONG size, ULONG *written) override;
    // IStream
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *, ULARGE_INTEGER *) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream **) override;

private:
    explicit CheckedFileStream(HANDLE file) : file_(file) {}
    virtual ~CheckedFileStream() = default;

    // Writes the gathered run to the file at its place; false, remembering
    // why, when the file takes less.
    bool Flush();
    HRESULT WriteAt(uint64_t where, const void *from, ULONG size, DWORD &put);

    LONG references_ = 1;
    HANDLE file_;
    uint64_t position_ = 0;
    uint64_t end_ = 0;      // one past the last byte written, gathered or in the file
    DWORD firstError_ = 0;  // of the first write that failed or fell short
    std::vector<BYTE> gathered_; // bytes written from gatheredAt_ on, not yet in the file
    uint64_t gatheredAt_ = 0;
};

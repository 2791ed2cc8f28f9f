// A stream in memory for the image writers to write a whole file into, for
// standard output. A seek past the end followed by a write leaves zeros in
// the gap, as a file does: an encoder may skip the padding bytes it aligns
// to, and the system's own memory streams leave whatever the memory held
// there, so the same picture would not give the same bytes twice.
#pragma once

#include "image_io/stream_base.h"
#include "win32/com_ptr.h"

#include <windows.h>

#include <vector>

class MemoryStream : public StreamBase {
public:
    static ComPtr<MemoryStream> Create();

    // Everything written, to the end.
    const std::vector<BYTE> &bytes() const { return bytes_; }

    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void *into, ULONG size, ULONG *got) override;
    HRESULT STDMETHODCALLTYPE Write(const void *from, ULONG size, ULONG *written) override;
    // IStream
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *stat, DWORD flags) override;

private:
    MemoryStream() = default;
    uint64_t End() const override { return bytes_.size(); }

    std::vector<BYTE> bytes_;
};

/*
 * Adapts a Win32 file handle to IStream by passing reads, writes and seeks straight on to the file
 * calls. The position lives in the handle itself, so the stream and any other user of that handle
 * move one shared file pointer. The object counts its references and deletes itself at the last
 * Release, but leaves the handle open, so the handle must stay valid for as long as the stream is
 * used. Copying, region locking and cloning are refused.
 */
#include "handle_stream.h"

#include <new>

namespace {

class HandleStream final : public IStream {
public:
    explicit HandleStream(HANDLE file) : file_(file) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISequentialStream) || IsEqualIID(id, IID_IStream)) {
            *object = static_cast<IStream *>(this);
            // The pointer handed out carries its own reference, which the caller gives back with
            // Release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member no longer exists after the delete.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE Read(void *data, ULONG count, ULONG *done) override
    {
        DWORD read = 0;
        const BOOL ok = ReadFile(file_, data, count, &read, nullptr);
        if (done != nullptr)
            *done = read;
        if (!ok)
            return HRESULT_FROM_WIN32(GetLastError());
        // Reaching the end of the file is not an error: asking for 100 bytes with 40 left sets the
        // count to 40 and returns S_FALSE.
        return read == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void *data, ULONG count, ULONG *done) override
    {
        DWORD written = 0;
        const BOOL ok = WriteFile(file_, data, count, &written, nullptr);
        if (done != nullptr)
            *done = written;
        if (!ok)
            return HRESULT_FROM_WIN32(GetLastError());
        // A short write without an error is a full disk; an encoder that
        // ignored the count would otherwise leave a truncated file.
        return written == count ? S_OK : STG_E_MEDIUMFULL;
    }
    // The origin needs no translation: STREAM_SEEK_SET, STREAM_SEEK_CUR and STREAM_SEEK_END have
    // the same values, 0, 1 and 2, as FILE_BEGIN, FILE_CURRENT and FILE_END.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *position) override
    {
        LARGE_INTEGER now = {};
        if (!SetFilePointerEx(file_, move, &now, origin))
            return HRESULT_FROM_WIN32(GetLastError());
        if (position != nullptr)
            position->QuadPart = static_cast<ULONGLONG>(now.QuadPart);
        return S_OK;
    }
    // SetEndOfFile cuts or extends the file at its pointer, so the pointer is noted, moved to the
    // new size and then put back: a change of size must not move the stream's position.
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override
    {
        LARGE_INTEGER now = {};
        LARGE_INTEGER end = {};
        end.QuadPart = static_cast<LONGLONG>(size.QuadPart);
        const LARGE_INTEGER zero = {};
        if (!SetFilePointerEx(file_, zero, &now, FILE_CURRENT) || !SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) ||
            !SetEndOfFile(file_))
            return HRESULT_FROM_WIN32(GetLastError());
        return SetFilePointerEx(file_, now, nullptr, FILE_BEGIN) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *stat, DWORD) override
    {
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        LARGE_INTEGER size = {};
        if (!GetFileSizeEx(file_, &size))
            return HRESULT_FROM_WIN32(GetLastError());
        *stat = STATSTG{};
        // The structure was zeroed first, so pwcsName stays null and the caller has no name to
        // free.
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
        stat->grfMode = STGM_READWRITE;
        return S_OK;
    }
    // Writes go straight to the file: there is nothing to commit or revert.
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *, ULARGE_INTEGER *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    // The out pointer is cleared even though cloning is refused, so the caller is not left with a
    // stale one.
    HRESULT STDMETHODCALLTYPE Clone(IStream **stream) override
    {
        if (stream != nullptr)
            *stream = nullptr;
        return E_NOTIMPL;
    }

private:
    // Private, so that code outside the class cannot delete the object or put one on the stack;
    // Release does the deleting.
    ~HandleStream() = default;

    HANDLE file_;
    // Starts at one, the creator's reference, which is why StreamOnHandle stores the pointer
    // without calling AddRef.
    LONG references_ = 1;
};

} // namespace

ComPtr<IStream> StreamOnHandle(HANDLE file)
{
    ComPtr<IStream> stream;
    // When memory runs out the result is an empty pointer, not an exception.
    if (IStream *created = new (std::nothrow) HandleStream(file))
        *stream.put() = created;
    return stream;
}

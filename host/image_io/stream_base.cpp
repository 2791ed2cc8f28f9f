/*
 * Gives a stream its lifetime and its position, leaving the bytes to the derived class. The count
 * starts at one, so whoever creates the stream holds the first reference and lets go with Release,
 * which deletes the object at zero. Seek only moves `position_`, which derived classes share.
 */
#include "image_io/stream_base.h"

HRESULT StreamBase::QueryInterface(REFIID id, void **object)
{
    if (id == IID_IUnknown || id == IID_ISequentialStream || id == IID_IStream) {
        *object = static_cast<IStream *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG StreamBase::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG StreamBase::Release()
{
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    // Taken from the local, as the object may be gone by now.
    return static_cast<ULONG>(left);
}

HRESULT StreamBase::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *position)
{
    int64_t base = 0;
    if (origin == STREAM_SEEK_CUR)
        base = static_cast<int64_t>(position_);
    else if (origin == STREAM_SEEK_END)
        base = static_cast<int64_t>(End());
    else if (origin != STREAM_SEEK_SET)
        return STG_E_INVALIDFUNCTION;
    // A move to before the start fails with the position unchanged; one past the end is allowed.
    // With End at 100, -10 from the end gives 90.
    if (base + move.QuadPart < 0)
        return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(base + move.QuadPart);
    if (position != nullptr)
        position->QuadPart = position_;
    return S_OK;
}

HRESULT StreamBase::CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *, ULARGE_INTEGER *)
{
    return E_NOTIMPL;
}

HRESULT StreamBase::Commit(DWORD)
{
    return S_OK; // every write is final
}

HRESULT StreamBase::Revert()
{
    return E_NOTIMPL;
}

HRESULT StreamBase::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT StreamBase::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT StreamBase::Clone(IStream **)
{
    return E_NOTIMPL;
}

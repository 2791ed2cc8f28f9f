// Owner of a COM interface pointer, released when its owner goes; and the
// COM library kept initialised on a thread while an owner of it lives.
#pragma once

#include "win32/unique_any.h"

#include <objbase.h>

template <typename Interface>
void ReleaseInterface(Interface *pointer)
{
    pointer->Release();
}

// Holds one reference: no AddRef is made for it, and copies are not offered.
template <typename Interface>
using ComPtr = UniqueAny<Interface *, ReleaseInterface<Interface>>;

class ComLibrary {
public:
    ComLibrary() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComLibrary()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComLibrary(const ComLibrary &) = delete;
    ComLibrary &operator=(const ComLibrary &) = delete;

private:
    HRESULT result_;
};

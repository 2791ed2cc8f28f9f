// Owner of a COM interface pointer, released when its owner goes; and the
// COM library kept initialised on a thread while an owner of it lives.
#pragma once

#include <objbase.h>

#include <utility>

template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(ComPtr &&other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr &operator=(ComPtr &&other) noexcept
    {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr &) = delete;
    ComPtr &operator=(const ComPtr &) = delete;

    Interface *get() const { return pointer_; }
    Interface *operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For the out-parameter of a call that creates the object.
    Interface **put()
    {
        reset();
        return &pointer_;
    }
    // The pointer, with the reference, handed to the caller.
    Interface *release() { return std::exchange(pointer_, nullptr); }
    void reset()
    {
        if (pointer_ != nullptr)
            pointer_->Release();
        pointer_ = nullptr;
    }

private:
    Interface *pointer_ = nullptr;
};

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

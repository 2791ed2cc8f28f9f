// Owner of a kernel handle (a file, pipe, process, thread, job or event),
// closed when its owner goes. Both null and INVALID_HANDLE_VALUE mean "none",
// since the system answers failures with either, depending on the call.
#pragma once

#include <windows.h>

#include <utility>

class KernelHandle {
public:
    KernelHandle() = default;
    explicit KernelHandle(HANDLE handle) : handle_(handle) {}
    ~KernelHandle() { reset(); }

    KernelHandle(KernelHandle &&other) noexcept : handle_(other.release()) {}
    KernelHandle &operator=(KernelHandle &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    KernelHandle(const KernelHandle &) = delete;
    KernelHandle &operator=(const KernelHandle &) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset(HANDLE handle = nullptr)
    {
        if (*this)
            CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

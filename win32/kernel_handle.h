// Owner of a kernel handle (a file, pipe, process, thread, job or event),
// closed when its owner goes. Both null and INVALID_HANDLE_VALUE mean "none",
// since the system answers failures with either, depending on the call.
#pragma once

#include "win32/unique_any.h"

#include <windows.h>

inline void CloseKernelHandle(HANDLE handle)
{
    CloseHandle(handle);
}

struct KernelHandleEmptiness {
    static constexpr HANDLE empty() { return nullptr; }
    static bool owns(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
};

using KernelHandle = UniqueAny<HANDLE, CloseKernelHandle, KernelHandleEmptiness>;

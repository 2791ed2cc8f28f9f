/*
 * Hands out a COM imaging factory kept per thread, and words failed results for messages.
 */
#include "imaging_factory.h"

#include <cstdio>

IWICImagingFactory *ImagingFactory(std::string &error)
{
    // Declared before the factory because thread-local objects are destroyed in reverse order: the
    // factory must be released while `com` still stands.
    thread_local ComLibrary com;
    thread_local ComPtr<IWICImagingFactory> factory;
    // A failed creation leaves this null, so the thread's next call tries again.
    if (!factory) {
        const HRESULT made = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_IWICImagingFactory, reinterpret_cast<void **>(factory.put()));
        if (FAILED(made)) {
            error = "the system's imaging component is not available (" + DescribeResult(made) + ")";
            return nullptr;
        }
    }
    return factory.get();
}

std::string DescribeResult(HRESULT result)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Windows error 0x%08lx", static_cast<unsigned long>(result));
    return text;
}

// A plug-in of one filter, "TEST_FILTER", that paints nothing and returns 0,
// unless it is built with one KELPO_FAULT_<NAME> switch: then it commits
// exactly that fault, so that a host's handling of it can be tested. Each
// fault has one block below; CMakeLists.txt lists the builds.
#include "kelpo_plugin.h"

#include <cstring>

namespace {

int32_t KEL_API TestFilter(kelFilterContext *context);

int32_t KEL_API TestAbout(int32_t, int32_t)
{
    return IDOK;
}

const kelPluginHeader g_pluginHeader = {sizeof(kelPluginHeader), 0, 0, 0, 1, "KELPO test plug-in"};
const kelFilterHeader g_filterHeader = {sizeof(kelFilterHeader), "TEST_FILTER", "Test filter", TestFilter, 0,
                                        nullptr, TestAbout};

#if defined(KELPO_FAULT_CRASH)
// Writes through a null pointer on every run.
int32_t KEL_API TestFilter(kelFilterContext *)
{
    *static_cast<volatile int *>(nullptr) = 1;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_CRASH_IF_NAMED)
// Crashes only on an image whose file name contains "crash", so that one
// file of a batch can fail while the others go through.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->fileName != nullptr && std::strstr(context->fileName, "crash") != nullptr)
        *static_cast<volatile int *>(nullptr) = 1;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_HANG)
// Never returns.
int32_t KEL_API TestFilter(kelFilterContext *)
{
    for (;;)
        Sleep(1000);
}
#elif defined(KELPO_FAULT_NO_DIB)
// Leaves a device-dependent bitmap, which has no pixel memory to read, in
// place of the host's section.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    DeleteObject(context->image);
    context->image = CreateBitmap(4, 4, 1, 1, nullptr);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_DEAD_HANDLE)
// Deletes the host's image and leaves the dead handle in the context.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    DeleteObject(context->image);
    return KEL_RESULT_DONE;
}
#else
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    return context->size < KEL_MIN_CONTEXT_SIZE ? KEL_RESULT_FAILED : KEL_RESULT_DONE;
}
#endif

#if defined(KELPO_FAULT_OTHER_FILTER)
// A procedure other than the descriptor's, for a kelGetFilter that disagrees.
int32_t KEL_API OtherFilter(kelFilterContext *)
{
    return KEL_RESULT_DONE;
}
#endif

} // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
#if defined(KELPO_FAULT_HANG_ON_LOAD)
    // Never returns from loading.
    if (reason == DLL_PROCESS_ATTACH) {
        for (;;)
            Sleep(1000);
    }
#else
    (void)reason;
#endif
    return TRUE;
}

extern "C" {

const kelPluginHeader *KEL_API kelGetPluginHeader(void)
{
    return &g_pluginHeader;
}

const kelFilterHeader *KEL_API kelGetFilterHeader(uint32_t index)
{
    return index == 0 ? &g_filterHeader : nullptr;
}

kelFilterProc KEL_API kelGetFilter(uint32_t index)
{
    if (index != 0)
        return nullptr;
#if defined(KELPO_FAULT_NULL_FILTER)
    // Null, while the descriptor names a procedure.
    return nullptr;
#elif defined(KELPO_FAULT_OTHER_FILTER)
    // Not the descriptor's procedure.
    return OtherFilter;
#else
    return TestFilter;
#endif
}

} // extern "C"

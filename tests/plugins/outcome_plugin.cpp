// A plug-in of one filter, "TEST_FILTER", whose run ends the way the image's
// file name says, so that one batch can mix outcomes file by file:
//   a name with "refuse"  returns 1 (the filter refuses the image);
//   a name with "cancel"  asks the cancel query, and returns once it is asked;
//   a name with "hang"    never returns;
//   a name with "crash"   writes through a null pointer;
//   any other name        returns 0 and leaves the picture as it is.
// Only the name after the last folder counts: the words may be in any
// folder's name.
#include "kelpo_plugin.h"

#include <cstring>

namespace {

bool NameHas(const char *path, const char *word)
{
    if (path == nullptr)
        return false;
    const char *name = path;
    for (const char *c = path; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/')
            name = c + 1;
    return std::strstr(name, word) != nullptr;
}

int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    const char *path = context->fileName;
    if (NameHas(path, "refuse"))
        return KEL_RESULT_FAILED;
    if (NameHas(path, "cancel") && context->cancelProc != nullptr)
        context->cancelProc();
    if (NameHas(path, "hang")) {
        for (;;)
            Sleep(1000);
    }
    if (NameHas(path, "crash"))
        *static_cast<volatile int *>(nullptr) = 1;
    return KEL_RESULT_DONE;
}

int32_t KEL_API TestAbout(int32_t, int32_t)
{
    return IDOK;
}

const kelPluginHeader g_pluginHeader = {sizeof(kelPluginHeader), 0, 0, 0, 1, "KELPO outcome test plug-in"};
const kelFilterHeader g_filterHeader = {sizeof(kelFilterHeader), "TEST_FILTER", "Outcome by file name", TestFilter,
                                        0, nullptr, TestAbout};

} // namespace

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
    return index == 0 ? TestFilter : nullptr;
}

} // extern "C"

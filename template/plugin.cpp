// What every KELPO plug-in has once: its header, the flat table of its
// filters, the three exported entry points, its About box and its library
// entry. Nothing here needs to change for a new filter.
#include "filter_descriptor.h"
#include "filter_list.h"

#include <windows.h>

#include <iterator>

#define DECLARE_FILTER(descriptor) extern const kelFilterHeader descriptor;
KELPO_FILTER_LIST(DECLARE_FILTER)
#undef DECLARE_FILTER

namespace {

#define FILTER_ADDRESS(descriptor) &descriptor,
const kelFilterHeader *const kFilters[] = {KELPO_FILTER_LIST(FILTER_ADDRESS)};
#undef FILTER_ADDRESS
constexpr uint32_t kFilterCount = static_cast<uint32_t>(std::size(kFilters));

const kelPluginHeader kPluginHeader = {
    sizeof(kelPluginHeader),
    0,                         // info1, host-defined
    0,                         // info2, host-defined
    0,                         // info3, host-defined
    kFilterCount,              // filterCount
    "kelpo_template plug-in",  // name
};

} // namespace

const kelPluginHeader *KEL_API kelGetPluginHeader(void)
{
    return &kPluginHeader;
}

// The index is unsigned: a "negative" one is simply out of range.
const kelFilterHeader *KEL_API kelGetFilterHeader(uint32_t index)
{
    return index < kFilterCount ? kFilters[index] : nullptr;
}

kelFilterProc KEL_API kelGetFilter(uint32_t index)
{
    return index < kFilterCount ? kFilters[index]->filterProc : nullptr;
}

int32_t KEL_API AboutPlugin(int32_t, int32_t)
{
    return MessageBoxA(GetFocus(), "kelpo_template plug-in", "About Plug-in", MB_ICONINFORMATION);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

// The three exported entry points only index the constant list. The index
// is unsigned, so a caller's "negative" index is simply out of range.
#include "descriptors.h"

const kelPluginHeader *KEL_API kelGetPluginHeader(void)
{
    return &g_pluginHeader;
}

const kelFilterHeader *KEL_API kelGetFilterHeader(uint32_t index)
{
    return index < g_filterCount ? g_filterHeaders[index] : nullptr;
}

kelFilterProc KEL_API kelGetFilter(uint32_t index)
{
    return index < g_filterCount ? g_filterHeaders[index]->filterProc : nullptr;
}

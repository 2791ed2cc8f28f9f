// The plug-in header and the flat list of the filters' descriptors, whose
// length is the plug-in's filter count.
#include "descriptors.h"

#include "filter_list.h"

#include <iterator>

#define KELPO_DECLARE_FILTER(descriptor) extern const kelFilterHeader descriptor;
KELPO_FILTER_LIST(KELPO_DECLARE_FILTER)
#undef KELPO_DECLARE_FILTER

#define KELPO_FILTER_ADDRESS(descriptor) &descriptor,
const kelFilterHeader *const g_filterHeaders[] = {KELPO_FILTER_LIST(KELPO_FILTER_ADDRESS)};
#undef KELPO_FILTER_ADDRESS

const uint32_t g_filterCount = static_cast<uint32_t>(std::size(g_filterHeaders));

const kelPluginHeader g_pluginHeader = {
    sizeof(kelPluginHeader),
    5,                                // info1, host-defined
    0,                                // info2, host-defined
    1,                                // info3, host-defined
    std::size(g_filterHeaders),       // filterCount
    "KELPO Filter Example (GRANITE)", // name
};

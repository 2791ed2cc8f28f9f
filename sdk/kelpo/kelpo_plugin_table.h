// kelpo_plugin_table.h - what every KELPO plug-in has once: its header, the
// flat table of its filters and the three exported entry points, which only
// index that table. Include it in exactly one source file of the plug-in,
// after the list of filters:
//
//   #define KELPO_PLUGIN_NAME "My filters"   // the name hosts show
//   #include "filter_list.h"                 // KELPO_FILTER_LIST(FILTER): FILTER(g_oneFilter) ...
//   #include "kelpo/kelpo_plugin_table.h"
//
// Each filter's file ends with its descriptor, `extern const kelFilterHeader
// g_oneFilter = ...;`; the list names each once and the filter count comes
// from it, so a new filter is its file and its line in the list.
//
// Optional, before the include:
//   #define KELPO_PLUGIN_INFO 5, 0, 1              // the header's host-defined info1 to info3 (default 0, 0, 0)
//   #define KELPO_ON_ENTRY_POINT(name) Record(name) // runs first in each entry point, with its name
//
// Needs nothing but the interface header, so plug-ins outside this tree use
// it as it stands.
#pragma once

#include "kelpo/kelpo_plugin.h"

#include <iterator>

#ifndef KELPO_PLUGIN_NAME
#error "define KELPO_PLUGIN_NAME before including kelpo_plugin_table.h"
#endif
#ifndef KELPO_FILTER_LIST
#error "include the list of filters (KELPO_FILTER_LIST) before kelpo_plugin_table.h"
#endif
#ifndef KELPO_PLUGIN_INFO
#define KELPO_PLUGIN_INFO 0, 0, 0
#endif
#ifndef KELPO_ON_ENTRY_POINT
#define KELPO_ON_ENTRY_POINT(name)
#endif

#define KELPO_DECLARE_FILTER(descriptor) extern const kelFilterHeader descriptor;
KELPO_FILTER_LIST(KELPO_DECLARE_FILTER)
#undef KELPO_DECLARE_FILTER

namespace kelpo_plugin_table {

#define KELPO_FILTER_ADDRESS(descriptor) &descriptor,
const kelFilterHeader *const kFilters[] = {KELPO_FILTER_LIST(KELPO_FILTER_ADDRESS)};
#undef KELPO_FILTER_ADDRESS
constexpr uint32_t kFilterCount = static_cast<uint32_t>(std::size(kFilters));

const kelPluginHeader kPluginHeader = {
    sizeof(kelPluginHeader),
    KELPO_PLUGIN_INFO, // info1 to info3, host-defined
    kFilterCount,
    KELPO_PLUGIN_NAME,
};

} // namespace kelpo_plugin_table

const kelPluginHeader *KEL_API kelGetPluginHeader(void)
{
    KELPO_ON_ENTRY_POINT("kelGetPluginHeader");
    return &kelpo_plugin_table::kPluginHeader;
}

// The index is unsigned: a "negative" one is simply out of range.
const kelFilterHeader *KEL_API kelGetFilterHeader(uint32_t index)
{
    KELPO_ON_ENTRY_POINT("kelGetFilterHeader");
    using namespace kelpo_plugin_table;
    return index < kFilterCount ? kFilters[index] : nullptr;
}

kelFilterProc KEL_API kelGetFilter(uint32_t index)
{
    KELPO_ON_ENTRY_POINT("kelGetFilter");
    using namespace kelpo_plugin_table;
    return index < kFilterCount ? kFilters[index]->filterProc : nullptr;
}

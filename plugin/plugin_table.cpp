// The plug-in's header, its table of filters and the three entry points,
// from the glue that every KELPO plug-in shares.
#define KELPO_PLUGIN_NAME "KELPO Filter Example (GRANITE)"
#define KELPO_PLUGIN_INFO 5, 0, 1
#include "plugin/filter_list.h"
#include "kelpo/kelpo_plugin_table.h"

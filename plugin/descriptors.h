#pragma once

#include "kelpo_plugin.h"

constexpr uint32_t kFilterCount = 6;

extern const kelPluginHeader g_pluginHeader;
extern const kelFilterHeader g_filterHeaders[kFilterCount];

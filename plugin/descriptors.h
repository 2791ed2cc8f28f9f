// The plug-in's whole self-description: constant records at fixed addresses,
// handed out by the entry points, never written.
#pragma once

#include "kelpo_plugin.h"

#include <cstdint>

extern const kelPluginHeader g_pluginHeader;

// The filters' descriptors, by index.
extern const kelFilterHeader *const g_filterHeaders[];
extern const uint32_t g_filterCount;

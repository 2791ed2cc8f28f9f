#pragma once

#include "kelpo_plugin.h"

// The About hook that every filter descriptor names.
int32_t KEL_API AboutPlugin(int32_t unused1, int32_t unused2);

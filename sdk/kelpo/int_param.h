// One integer parameter value out of the block that the host passes in the
// context. A filter keeps its own default and lets this override it.
#pragma once

#include "kelpo/kelpo_plugin.h"

// Writes the value of the descriptor at `position` and answers true, when the
// block, the position and that descriptor can be read and it holds a 32-bit
// integer. Otherwise answers false and leaves `value` as the caller set it.
bool GetIntParam(const kelFilterContext *context, uint32_t position, int32_t &value);

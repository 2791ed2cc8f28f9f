// The selection's two forms as the interface lays them down: the point
// array with rows rising, the list with readable items and each row's items
// together, and both built from the same points.
#pragma once

#include "kelpo/kelpo_plugin.h"

#include <string>

void CheckSelection(const kelFilterContext &context, const std::string &filter);

// Selections for a picture of a given size, as a host might hand them over:
// well formed (each row's first and last selected column, rows rising) and
// hostile (reversed and unsorted spans, columns and rows off the picture,
// empty forms). The filter must read them without touching memory it was
// not given and without writing outside the picture.
#pragma once

#include "check/harness/guarded_selection.h"

#include <random>
#include <string>
#include <vector>

struct NamedSelection {
    std::string name;
    SelectionPlan plan;
};

std::vector<NamedSelection> SelectionPlans(int32_t width, int32_t height);

// One drawn at random: no selection, or any of the above in one or both forms.
SelectionPlan RandomSelection(int32_t width, int32_t height, std::mt19937 &random);

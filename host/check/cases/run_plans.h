// The contexts that the filter cases hand a filter, and how a run is named
// in a finding.
#pragma once

#include "check/harness/filter_run_probe.h"

#include <string>
#include <vector>

// A picture of `shape`, with the host's palette or without, guarded on `side`.
RunPlan PicturePlan(SectionShape shape, bool palette, GuardSide side = GuardSide::After);

// The pictures most filters do some work on: 8 bits with a palette, 24 bits
// without and with one, 32 bits, all 9 x 7.
std::vector<RunPlan> WorkingPictures();

// "24 bits 9 x 7 with a palette, no-access page after the pixels"
std::string DescribePicture(const RunPlan &plan);

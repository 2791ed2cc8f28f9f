// The cases kelbench measures: each filter on a square image of one size,
// against the plain operation on the same bytes that bounds it.
#pragma once

#include "run/plugin_library.h"

#include <string>
#include <vector>

struct CaseResult {
    std::string name;        // what ran, such as "EXMPL_ROT_90_DEG 16-bit"
    long size = 0;           // the image's side in pixels
    double filterMs = 0;     // median time of the filter
    double coldMs = 0;       // ... and of the filter run after the caches were emptied
    std::string reference;   // "memcpy", "memset" or "rotation floor"
    double referenceMs = 0;  // median time of the reference, same bytes, same process
    double goal = 0;         // the ratio the filter should stay at or under
    double pixels = 0;       // pixels the filter works on, for the cost per pixel

    double Ratio() const { return filterMs / referenceMs; }
    bool Met() const { return Ratio() <= goal; }
};

// The cases at one size whose names contain `only` (all for ""), each timed
// `repeat` times. Throws std::runtime_error when a filter is missing or
// fails, or an image cannot be made.
std::vector<CaseResult> RunCases(const PluginLibrary &plugin, long size, int repeat, const std::string &only);

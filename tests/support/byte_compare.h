// Comparisons that say what differs, for records and tables that a plain
// memcmp would only call "different": the first few differences with their
// place and both values, and how many there are.
#pragma once

#include "kelpo/kelpo_plugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

::testing::AssertionResult SameBytes(const void *got, const void *expected, size_t bytes);

// Names the fields of the context that differ, with both values.
::testing::AssertionResult SameContext(const kelFilterContext &got, const kelFilterContext &expected);

// Entry by entry, as {b, g, r, x}; tables of different lengths differ.
::testing::AssertionResult SameColors(const std::vector<RGBQUAD> &got, const std::vector<RGBQUAD> &expected);
::testing::AssertionResult SamePaletteEntries(const std::vector<PALETTEENTRY> &got,
                                              const std::vector<PALETTEENTRY> &expected);

std::string Describe(const RGBQUAD &color);
std::string Describe(const PALETTEENTRY &entry);

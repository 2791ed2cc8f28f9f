// Text in lower case, for the host's comparisons that ignore case: filter
// ids, output names in a batch, and format words.
#pragma once

#include <string>

// Only ASCII letters change: the host keeps the C locale.
std::string Lower(std::string text);

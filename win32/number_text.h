// A whole decimal number as a user types it: all of the text, no more.
#pragma once

#include <string>

// False for empty text, anything after the digits, or a value out of range.
bool ParseLong(const std::string &text, long &value);

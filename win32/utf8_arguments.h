// The program's own command line, read as the system holds it (UTF-16) and
// split as the C runtime would split it, each argument in UTF-8: the
// runtime's `argv` is in the system's code page, which loses any character
// outside it ("日本.bmp" becomes "??.bmp").
#pragma once

#include <string>
#include <vector>

std::vector<std::string> Utf8Arguments();

// Pointers into `arguments`, in the shape that parsers of `argv` take.
std::vector<char *> ArgumentPointers(std::vector<std::string> &arguments);

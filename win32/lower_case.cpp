#include "win32/lower_case.h"

#include <algorithm>
#include <cctype>

std::string Lower(std::string text)
{
    // Taken as unsigned char, since std::tolower must not be given other negative values than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

#include "win32/number_text.h"

#include <cerrno>
#include <cstdlib>

bool ParseLong(const std::string &text, long &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

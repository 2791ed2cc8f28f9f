/* The interface header is what a host author includes, in C as well as C++:
   this file includes it alone. */
#include "kelpo/kelpo_plugin.h"

#include "tests/boundary/interface_in_c.h"

uint32_t TypeSizeInC(int32_t code)
{
    static const uint32_t sizes[KEL_TYPE_CODE_COUNT] = KEL_TYPE_SIZES;
    return code >= 0 && code < KEL_TYPE_CODE_COUNT ? sizes[code] : 0;
}

/* The interface header as a C translation unit sees it. Compiling
   interface_in_c.c is half the check: the header must build alone as C, and
   its layout assertions then hold for C too. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The size of one value of a parameter type code, from the header's table
   as C gets it; 0 for a code outside the table. */
uint32_t TypeSizeInC(int32_t code);

#ifdef __cplusplus
}
#endif

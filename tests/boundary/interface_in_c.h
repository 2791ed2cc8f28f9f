/* Layouts of the interface records as a C translation unit sees them. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 plug-in header, 1 filter header, 2 parameter block, 3 parameter,
   4 context, 5 point, 6 list object. */
uint32_t InterfaceSizeInC(int record);
/* 0 image, 1 cancelProc, 2 pointCount, 3 paramBlock, 4 pointList. */
uint32_t ContextOffsetInC(int field);

#ifdef __cplusplus
}
#endif

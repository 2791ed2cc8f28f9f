/* The interface header is what a host author includes, in C as well as C++:
   this file includes it alone and reports the layouts as C sees them. */
#include "kelpo_plugin.h"

#include "interface_in_c.h"

uint32_t InterfaceSizeInC(int record)
{
    switch (record) {
    case 0: return sizeof(kelPluginHeader);
    case 1: return sizeof(kelFilterHeader);
    case 2: return sizeof(kelParamBlock);
    case 3: return sizeof(kelParam);
    case 4: return sizeof(kelFilterContext);
    case 5: return sizeof(kelPoint);
    case 6: return sizeof(TList);
    default: return 0;
    }
}

uint32_t ContextOffsetInC(int field)
{
    switch (field) {
    case 0: return offsetof(kelFilterContext, image);
    case 1: return offsetof(kelFilterContext, cancelProc);
    case 2: return offsetof(kelFilterContext, pointCount);
    case 3: return offsetof(kelFilterContext, paramBlock);
    case 4: return offsetof(kelFilterContext, pointList);
    default: return 0;
    }
}

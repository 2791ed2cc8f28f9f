// The About hook that every filter descriptor names.
#include "kelpo/filter_descriptor.h"
#include "kernels/warning_box.h"

int32_t KEL_API AboutPlugin(int32_t, int32_t)
{
    return ShowWarningBox("KELPO Filter Example (BASALT)", "About Plug-in");
}

#include "about.h"

#include "warning_box.h"

int32_t KEL_API AboutPlugin(int32_t, int32_t)
{
    return ShowWarningBox("KELPO Filter Example (BASALT)", "About Plug-in");
}

// "EXMPL_CREATE_CNTRL": not built yet. Until it is, the filter only refuses short
// contexts and answers 1 for every run.
#include "filters.h"

int32_t KEL_API CustomControlsFilter(kelFilterContext *context)
{
    if (IsContextRefused(context))
        return KEL_RESULT_FAILED;
    return KEL_RESULT_FAILED;
}

int32_t KEL_API OnDialogOpen(HWND, int32_t)
{
    return 0;
}

int32_t KEL_API OnDialogClose(int32_t, int32_t)
{
    return 0;
}

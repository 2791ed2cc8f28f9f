// "EXMPL_NEW_PAL_IMG": not built yet. Until it is, the filter only refuses short
// contexts and answers 1 for every run.
#include "filters.h"

int32_t KEL_API NewPalettedImageFilter(kelFilterContext *context)
{
    if (IsContextRefused(context))
        return KEL_RESULT_FAILED;
    return KEL_RESULT_FAILED;
}

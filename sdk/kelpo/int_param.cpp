/*
 * Checks context, block, position and descriptor in turn, each before anything is read through it.
 */
#include "kelpo/int_param.h"

bool GetIntParam(const kelFilterContext *context, uint32_t position, int32_t &value)
{
    if (context == nullptr)
        return false;
    const kelParamBlock *block = context->paramBlock;
    if (block == nullptr || position >= block->count || block->params == nullptr)
        return false;
    // With a count of 2, positions 0 and 1 get this far.
    const kelParam &param = block->params[position];
    if (param.count == 0 || param.type != KEL_PARAM_TYPE_INT32)
        return false;
    value = param.value;
    return true;
}

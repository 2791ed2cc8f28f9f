/*
 * Makes a private copy of a filter's parameter block and puts the user's chosen values into it.
 * Each choice is checked for index and type before it is stored; the first bad one ends the work
 * with a reason, and choices before it are already in place.
 */
#include "parameter_values.h"

bool ParameterValues::Prepare(const kelParamBlock *filterBlock, const std::vector<ParamValue> &chosen,
                              std::string &error)
{
    hasBlock_ = filterBlock != nullptr;
    if (hasBlock_) {
        block_ = *filterBlock;
        if (filterBlock->params != nullptr)
            params_.assign(filterBlock->params, filterBlock->params + filterBlock->count);
        // The copied block still points at the filter's own array, so it is turned to the copy;
        // otherwise whoever uses block_ would see the defaults and not the chosen values.
        block_.params = filterBlock->params != nullptr ? params_.data() : nullptr;
    }
    for (const ParamValue &value : chosen) {
        if (value.index >= params_.size()) {
            error = "the filter has no parameter " + std::to_string(value.index);
            return false;
        }
        if (params_[value.index].type != KEL_PARAM_TYPE_INT32) {
            error = "parameter " + std::to_string(value.index) + " of the filter is not an integer";
            return false;
        }
        params_[value.index].value = value.value;
    }
    return true;
}

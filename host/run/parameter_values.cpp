/*
 * Copies a filter's block and its parameters, then writes each chosen value into the copy once it
 * has passed the checks. block() hands out that copy, whose params points into this object's own
 * vector.
 */
#include "run/parameter_values.h"

bool ParameterValues::Prepare(const kelParamBlock *filterBlock, const std::vector<ParamValue> &chosen,
                              std::string &error)
{
    hasBlock_ = filterBlock != nullptr;
    if (hasBlock_) {
        block_ = *filterBlock;
        if (filterBlock->params != nullptr)
            params_.assign(filterBlock->params, filterBlock->params + filterBlock->count);
        // The copied block still points at the filter's own array and must be turned to the copy.
        // Later writes change elements in place, so the pointer stays good.
        block_.params = filterBlock->params != nullptr ? params_.data() : nullptr;
    }
    for (const ParamValue &value : chosen) {
        // Without a block params_ is empty on a fresh object, so any index is refused here. An
        // index given twice keeps its later value.
        if (value.index >= params_.size()) {
            error = "the filter has no parameter " + std::to_string(value.index);
            return false;
        }
        if (params_[value.index].type != KEL_PARAM_TYPE_INT32) {
            error = "parameter " + std::to_string(value.index) + " of the filter is not an integer";
            return false;
        }
        const kelParam &param = params_[value.index];
        // Bounds are the host's to honour; a block whose minimum lies above
        // its maximum has none.
        if (param.minimum <= param.maximum && (value.value < param.minimum || value.value > param.maximum)) {
            error = "--param " + std::to_string(value.index) + "=" + std::to_string(value.value) +
                    " is outside the range " + std::to_string(param.minimum) + " to " +
                    std::to_string(param.maximum) + " of parameter " + std::to_string(value.index) +
                    (param.label != nullptr ? std::string(" (") + param.label + ")" : std::string());
            return false;
        }
        params_[value.index].value = value.value;
    }
    return true;
}

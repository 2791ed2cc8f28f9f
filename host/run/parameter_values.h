// The host's copy of a filter's parameter block, with the values chosen for
// one run. The filter's own block stays untouched, and a filter run without
// any chosen value still sees its defaults.
#pragma once

#include "kelpo/kelpo_plugin.h"
#include "run/run_request.h"

#include <string>
#include <vector>

class ParameterValues {
public:
    // False, with a reason in `error`, when a value names a parameter that
    // the filter does not have or that is not an integer, or lies outside
    // the parameter's minimum to maximum.
    bool Prepare(const kelParamBlock *filterBlock, const std::vector<ParamValue> &chosen, std::string &error);

    // What goes into the context: null when the filter has no block.
    const kelParamBlock *block() const { return hasBlock_ ? &block_ : nullptr; }

private:
    bool hasBlock_ = false;
    kelParamBlock block_ = {};
    std::vector<kelParam> params_;
};

// A chain of filters, named "ID+ID+...": each runs in turn on the picture
// the one before it left. One filter is a chain of one.
#pragma once

#include "kelpo/kelpo_plugin.h"
#include "run/run_request.h"

#include <string>
#include <vector>

// The filters named in `text`, in order. False, with a reason in `error`,
// when a '+' has no name on one side.
bool SplitFilterChain(const std::string &text, std::vector<std::string> &names, std::string &error);

// Shares the chosen values out: each goes to every filter of the chain that
// has a parameter of its number. A lone filter takes them all, so that its
// own checks say what is wrong; in a longer chain a number that no filter
// has is an error. `perFilter` gets one list per filter.
bool ShareParameters(const std::vector<const kelFilterHeader *> &filters, const std::vector<ParamValue> &chosen,
                     std::vector<std::vector<ParamValue>> &perFilter, std::string &error);

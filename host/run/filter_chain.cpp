/*
 * Splits a chain's text into filter names and deals the chosen parameter values out to those
 * filters. The per-filter lists match the filters by position, and values keep their given order
 * within each list.
 */
#include "run/filter_chain.h"

bool SplitFilterChain(const std::string &text, std::vector<std::string> &names, std::string &error)
{
    names.clear();
    size_t start = 0;
    for (;;) {
        const size_t plus = text.find('+', start);
        const std::string name = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (name.empty()) {
            error = "filter chain '" + text + "': a '+' needs a filter on each side";
            return false;
        }
        names.push_back(name);
        if (plus == std::string::npos)
            return true;
        // After a trailing '+' this equals the text's length, where substr still works and gives
        // an empty name: "a+" stores "a", then fails on the next pass.
        start = plus + 1;
    }
}

namespace {

bool HasParameter(const kelFilterHeader &filter, unsigned index)
{
    // A block may give a count with no records; then it has none.
    return filter.paramBlock != nullptr && filter.paramBlock->params != nullptr && index < filter.paramBlock->count;
}

} // namespace

bool ShareParameters(const std::vector<const kelFilterHeader *> &filters, const std::vector<ParamValue> &chosen,
                     std::vector<std::vector<ParamValue>> &perFilter, std::string &error)
{
    perFilter.assign(filters.size(), {});
    if (filters.size() == 1) {
        perFilter.front() = chosen;
        return true;
    }
    for (const ParamValue &value : chosen) {
        bool taken = false;
        for (size_t i = 0; i < filters.size(); ++i) {
            // No break after a match, since several filters may take one value: with counts 3 and
            // 1, index 0 goes to both and index 2 to the first alone.
            if (HasParameter(*filters[i], value.index)) {
                perFilter[i].push_back(value);
                taken = true;
            }
        }
        if (!taken) {
            error = "--param " + std::to_string(value.index) + ": no filter of the chain has parameter " +
                    std::to_string(value.index);
            return false;
        }
    }
    return true;
}

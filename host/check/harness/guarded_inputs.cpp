/*
 * Copies a filter's parameters and a file name into guarded blocks. Contents are written first and
 * protected last, since a write after MakeReadOnly would fault. CopiedCount both sizes the array
 * and bounds the copy loop, so the two cannot disagree.
 */
#include "check/harness/guarded_inputs.h"

#include "check/harness/checked_plugin.h"

#include <cstring>
#include <random>

GuardedParams::GuardedParams(const kelParamBlock *source, uint32_t seed, bool withoutArray)
    : block_(sizeof(kelParamBlock), "the parameter block"),
      params_(CopiedCount(source) * sizeof(kelParam), "the parameter array")
{
    if (source == nullptr)
        return;
    kelParamBlock block = *source;
    auto *params = reinterpret_cast<kelParam *>(params_.data());
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < CopiedCount(source); ++i) {
        params[i] = source->params[i];
        // One generator serves the whole array, so a seed repeats its values for the same ranges.
        // A parameter whose minimum exceeds its maximum keeps its default, because the
        // distribution needs an ordered range.
        if (seed != 0 && params[i].minimum <= params[i].maximum)
            params[i].value = std::uniform_int_distribution<int32_t>(params[i].minimum, params[i].maximum)(random);
    }
    block.params = source->params != nullptr && !withoutArray ? params : nullptr;
    std::memcpy(block_.data(), &block, sizeof(block));
    block_.MakeReadOnly();
    params_.MakeReadOnly();
    present_ = true;
}

uint32_t GuardedParams::CopiedCount(const kelParamBlock *source)
{
    const bool readable = source != nullptr && source->params != nullptr && source->count <= kMaxCheckedParams;
    return readable ? source->count : 0;
}

GuardedText::GuardedText(const char *text) : block_(std::strlen(text) + 1, "the file name")
{
    std::memcpy(block_.data(), text, block_.size());
    block_.MakeReadOnly();
}

// What the host hands a filter besides the picture and the selection, in
// guarded memory like everything else: its copy of the parameter block and
// the image's file name, both read-only.
#pragma once

#include "check/harness/guarded_block.h"
#include "kelpo/kelpo_plugin.h"

#include <cstdint>

// The host's copy of the filter's parameter block, values at their defaults
// or drawn from their ranges.
class GuardedParams {
  public:
    // `seed` 0: the defaults; otherwise values drawn from the ranges.
    // `withoutArray`: the block with its count but a null `params`, which
    // the interface allows.
    GuardedParams(const kelParamBlock *source, uint32_t seed, bool withoutArray = false);

    // Null when no block is passed.
    const kelParamBlock *get() const
    {
        return present_ ? reinterpret_cast<const kelParamBlock *>(block_.data()) : nullptr;
    }

  private:
    static uint32_t CopiedCount(const kelParamBlock *source);

    GuardedBlock block_;
    GuardedBlock params_;
    bool present_ = false;
};

class GuardedText {
  public:
    explicit GuardedText(const char *text);
    const char *get() const { return reinterpret_cast<const char *>(block_.data()); }

  private:
    GuardedBlock block_;
};

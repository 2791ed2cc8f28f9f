// The boundary of every filter, written once. A filter's own code is a plain
// function of the context, and FilterEntry makes it a kelFilterProc:
//
//   int32_t Invert(kelFilterContext &context);   // the filter's job
//   ... .Procedure(FilterEntry<Invert>) ...      // in its descriptor
//
// What the interface asks of every filter procedure happens here, so a
// copied filter cannot forget it: a context smaller than 124 bytes (or none
// at all) is refused with 1 before any other field is read, and whatever the
// job throws ends the run with 1 instead of crossing into the host, which
// cannot catch it. A filter that also needs an image to work on says so with
// ImageRule::Required and gets 1 for a null image, again before its job runs.
//
// Needs nothing but the interface header, so plug-ins outside this tree use
// it as it stands.
#pragma once

#include "kelpo/kelpo_plugin.h"

// True when the context cannot be read at all; every filter asks this first.
inline bool IsContextRefused(const kelFilterContext *context)
{
    return context == nullptr || context->size < KEL_MIN_CONTEXT_SIZE;
}

// Whether the filter refuses a null image before its job runs. Most filters
// do not look: a null handle describes no pixels, which they treat as
// nothing to do, and a filter that makes a new image does not read the old.
enum class ImageRule { Any, Required };

using FilterJob = int32_t (*)(kelFilterContext &context);

template <FilterJob Job, ImageRule Rule = ImageRule::Any>
int32_t KEL_API FilterEntry(kelFilterContext *context) noexcept
{
    if (IsContextRefused(context))
        return KEL_RESULT_FAILED;
    if (Rule == ImageRule::Required && context->image == nullptr)
        return KEL_RESULT_FAILED;
    try {
        return Job(*context);
    } catch (...) {
        return KEL_RESULT_FAILED;
    }
}

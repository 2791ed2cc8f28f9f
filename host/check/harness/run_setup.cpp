/*
 * Makes what the filter is handed in one run and reads the context back afterwards. The
 * constructor makes the parts that need only the plan and the filter's header; Prepare adds the
 * section and palette, then fills the context with pointers into the members. The RunSetup must
 * therefore outlive the filter call, and Prepare must succeed before it.
 */
#include "check/harness/run_setup.h"

#include "check/harness/callback_log.h"
#include "image_io/image_files.h"
#include "run/filter_call.h"

#include <algorithm>
#include <cstring>

namespace {

const char kFileName[] = "C:\\kelpo-check\\picture.bmp";

// An even ramp from black to white: 4 bits give 16 entries, so entry 1 is 1 * 255 / 15 = 17 and
// entry 15 is 255. Above 8 bits the ramp has 256 entries.
PaletteObject MakeHostPalette(uint16_t bitsPerPixel)
{
    const uint32_t entries = bitsPerPixel <= 8 ? 1u << bitsPerPixel : 256;
    std::vector<RGBQUAD> greys(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        const BYTE grey = static_cast<BYTE>(entries > 1 ? i * 255 / (entries - 1) : 0);
        greys[i] = {grey, grey, grey, 0};
    }
    return PaletteFromColors(greys);
}
} // namespace

RunSetup::RunSetup(const RunPlan &plan, const kelFilterHeader &filter)
    : selection(plan.selection), params(plan.params ? filter.paramBlock : nullptr, plan.paramSeed, plan.nullParams), fileName(kFileName),
      context(std::make_unique<GuardedBlock>(plan.contextSize, "the context"))
{
}

bool RunSetup::Prepare(const RunPlan &plan, std::string &error)
{
    if (!context->ok()) {
        error = "no guarded memory for the context";
        return false;
    }
    if (plan.image) {
        section = GuardedSection::Create(*plan.image, plan.guard, kPictureFill, error);
        if (!section)
            return false;
    }
    if (plan.palette)
        palette = MakeHostPalette(plan.image ? plan.image->bitsPerPixel : 8);
    FilterInputs inputs;
    inputs.size = plan.contextSize;
    inputs.image = section ? section->handle() : nullptr;
    inputs.palette = palette.get();
    inputs.fileName = plan.noFileName ? nullptr : fileName.get();
    inputs.progress = plan.noProgress ? nullptr : LogProgress;
    inputs.cancel = plan.noCancel ? nullptr : LogCancelQuery;
    inputs.selection = selection.forms();
    if (plan.nullPoints)
        inputs.selection.points = nullptr;
    inputs.params = params.get();
    // Filled as every host fills it, then laid into guarded memory of the
    // plan's size, where the filter's reads past it fault.
    const kelFilterContext filled = FilterContextFor(inputs);
    // A plan's context may be longer than the structure, so the bytes past it read as zero; a
    // shorter one gets only the fields that fit.
    std::memset(context->data(), 0, context->size());
    std::memcpy(context->data(), &filled, std::min<size_t>(context->size(), sizeof(filled)));
    return true;
}

// Fields past the end of a short context come back zero.
kelFilterContext RunSetup::Returned() const
{
    kelFilterContext returned = {};
    std::memcpy(&returned, context->data(), std::min<size_t>(context->size(), sizeof(returned)));
    return returned;
}

std::vector<BYTE> PixelsOf(HBITMAP image)
{
    SectionView view;
    if (!ViewSection(image, view))
        return {};
    return std::vector<BYTE>(view.bits, view.bits + view.pixelBytes());
}

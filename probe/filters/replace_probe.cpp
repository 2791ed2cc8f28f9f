// "PROBE_REPLACE": replaces the host's image by a new section of the same
// size, depth and pixels, and its palette (when it has one) by a copy,
// deleting both old handles, as filters that build a new image do. At the
// next call the host must pass the new image or another, never the deleted
// one, and the new one must still be alive.
#include "kelpo/filter_descriptor.h"
#include "kernels/dib_image.h"
#include "probe/probe_entry.h"

#include <cstring>

namespace {

const char kId[] = "PROBE_REPLACE";

int32_t ReplaceProbe(kelFilterContext &context, const char *filter)
{
    SectionDescription old;
    if (!DescribeSection(context.image, old)) {
        WatchKeptImage(context.image, filter);
        return KEL_RESULT_FAILED;
    }
    NewImage made = CreateDibImage(old.width, old.height, old.bitsPerPixel, PaletteFill(context.palette),
                                   context.palette != nullptr, old.HasMasks() ? old.masks : nullptr);
    if (!made.HasPixels()) {
        WatchKeptImage(context.image, filter);
        return KEL_RESULT_FAILED;
    }
    GdiFlush();
    std::memcpy(made.Pixels(), old.bits, old.PixelBytes());

    const HBITMAP oldImage = context.image;
    const HPALETTE oldPalette = context.palette;
    context.image = made.ReleaseImage();
    if (oldPalette != nullptr && made.palette() != nullptr) {
        context.palette = made.ReleasePalette();
        DeleteObject(oldPalette);
    }
    DeleteObject(oldImage);
    WatchReplacement(oldImage, context.image, filter);
    return KEL_RESULT_DONE;
}

} // namespace

extern const kelFilterHeader g_replaceProbe = FilterDescriptor()
    .Id(kId)
    .Name("Probe: a new image and palette in place of the host's")
    .Procedure(ProbeEntry<kId, ReplaceProbe>)
    .Build();

// "EXMPL_RAINT_RED": the smallest worked example. Paints a 24-bit image red
// in place, straight through the section's pixel memory: blue to 0, red to
// 255, green kept. No selection, no parameters, no progress.
#include "kelpo/filter_descriptor.h"
#include "kelpo/filter_entry.h"
#include "kernels/pixel_paint.h"
#include "kernels/section_description.h"

namespace {

// An image of another depth, or one without pixels, is nothing to do.
int32_t PaintRedFilter(kelFilterContext &context)
{
    SectionDescription image;
    if (!DescribeImage(context.image, image) || image.bitsPerPixel != 24)
        return KEL_RESULT_DONE;
    // Only the pixels of each row: the padding after them keeps its bytes.
    for (int32_t row = 0; row < image.height; ++row)
        PaintPixelsRed(image.MemoryRow(row), size_t(image.width));
    return KEL_RESULT_DONE;
}

} // namespace

extern const kelFilterHeader g_paintRedFilter = FilterDescriptor()
    .Id("EXMPL_RAINT_RED")
    .Name("24bpp Image - Paint in red")
    .Procedure(FilterEntry<PaintRedFilter>)
    .Build();

// "EXMPL_RAINT_RED": the smallest worked example. Paints a 24-bit image red
// in place, straight through the section's pixel memory: blue to 0, red to
// 255, green kept. No selection, no parameters, no progress.
#include "filters.h"
#include "paint_kernels.h"

#include <windows.h>

namespace {

void PaintRowsRed(BYTE *firstRow, LONG width, LONG height, LONG stride)
{
    BYTE *row = firstRow;
    for (LONG r = 0; r < height; ++r, row += stride)
        PaintPixelsRed(row, static_cast<size_t>(width));
}

} // namespace

int32_t KEL_API PaintRedFilter(kelFilterContext *context)
{
    if (IsContextRefused(context))
        return KEL_RESULT_FAILED;

    BITMAP image = {};
    GetObjectA(context->image, sizeof(image), &image);
    if (image.bmBitsPixel != 24)
        return KEL_RESULT_DONE;
    // A handle that does not describe itself as a section has no pixels to write.
    if (image.bmBits == nullptr)
        return KEL_RESULT_DONE;

    PaintRowsRed(static_cast<BYTE *>(image.bmBits), image.bmWidth, image.bmHeight, image.bmWidthBytes);
    return KEL_RESULT_DONE;
}

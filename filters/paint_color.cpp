// "EXMPL_RAINT_COLOR": paints the selected columns of an 8-bit image with one
// palette index, the filter's parameter 0 (255 when it cannot be read). The
// selection comes in its array form, one span per row; every row is
// reported and may be cancelled before it is painted. Only the pixel bytes
// change: no handle, no palette and no context field is touched.
#include "filters.h"
#include "host_callbacks.h"
#include "int_param.h"
#include "row_range.h"

#include <windows.h>

#include <cstring>

namespace {

const char kProgressText[] = "painting in White";

// The span is read as unsigned numbers: a negative start lies beyond every
// end and paints nothing, and an end beyond the row stops at its last byte.
// Clipped once, the span is one fill.
void PaintSpan(BYTE *row, int32_t width, int32_t start, int32_t end, BYTE index)
{
    const uint32_t first = static_cast<uint32_t>(start);
    const uint32_t limit = static_cast<uint32_t>(width);
    if (first >= limit)
        return;
    const uint32_t last = static_cast<uint32_t>(end) < limit ? static_cast<uint32_t>(end) : limit - 1;
    if (first <= last)
        std::memset(row + first, index, last - first + 1);
}

// Picture row 0 is the last row in memory of the bottom-up section.
BYTE *PictureRow(const BITMAP &image, int32_t row)
{
    return static_cast<BYTE *>(image.bmBits) + (image.bmHeight - 1 - row) * image.bmWidthBytes;
}

} // namespace

int32_t KEL_API PaintColorFilter(kelFilterContext *context)
{
    if (IsContextRefused(context))
        return KEL_RESULT_FAILED;

    BITMAP image = {};
    GetObjectA(context->image, sizeof(image), &image);
    if (image.bmBitsPixel != 8)
        return KEL_RESULT_DONE;
    // A handle that does not describe itself as a section has no pixels to write.
    if (image.bmBits == nullptr)
        return KEL_RESULT_DONE;

    int32_t color = 255;
    GetIntParam(context, 0, color);
    const BYTE index = static_cast<BYTE>(color & 0xFF);

    uint32_t cursor = 0;
    for (int32_t row = 0; row < image.bmHeight; ++row) {
        int32_t start = 0;
        int32_t end = 0;
        GetRowRange(context, image.bmWidth, row, cursor, start, end);
        ReportProgress(context, row, image.bmHeight, kProgressText);
        if (IsCancelRequested(context) == 1)
            return KEL_RESULT_DONE;
        PaintSpan(PictureRow(image, row), image.bmWidth, start, end, index);
    }
    return KEL_RESULT_DONE;
}

// "EXMPL_VCL_TBITMAP": paints the selected columns of a 24-bit image red, as
// "EXMPL_RAINT_RED" paints all of them, but through the bitmap object: the
// context's handles go into a TBitmap, rows come from its ScanLine, and the
// handles come back out of it into the context on every way out. With a
// palette the object works on a copy of the image, and the copy is what the
// host gets back. The selection comes in its list form; every row is
// reported and may be cancelled (any nonzero answer) before it is painted.
#include "bitmap.h"
#include "filters.h"
#include "host_callbacks.h"
#include "list_row_cursor.h"
#include "paint_kernels.h"
#include "warning_box.h"

#include <windows.h>

#include <cstdio>
#include <memory>

namespace {

const char kProgressText[] = "Paint in Red";

// Pixels are painted as three bytes each. Rows of fewer bits are shorter than
// that, and a 32-bit image would come out striped, so every other depth is
// refused before the object takes the handles: the context stays as it came.
bool IsTwentyFourBitImage(HBITMAP image)
{
    BITMAP description = {};
    return GetObjectA(image, sizeof(description), &description) != 0 && description.bmBitsPixel == 24;
}

// No object when any step fails; the handles are then still the context's,
// so the half-made object gives back whatever it took before it goes.
std::unique_ptr<TBitmap> CreateBitmapObject(HBITMAP image, HPALETTE palette) noexcept
{
    std::unique_ptr<TBitmap> bitmap;
    try {
        bitmap = std::make_unique<TBitmap>();
        bitmap->SetHandle(image);
        bitmap->SetPalette(palette);
        return bitmap;
    } catch (...) {
        if (bitmap) {
            bitmap->ReleaseHandle();
            bitmap->ReleasePalette();
        }
        return nullptr;
    }
}

// The object owns nothing once both handles are out, so freeing it deletes none.
void ReturnBitmapObject(std::unique_ptr<TBitmap> bitmap, HBITMAP *image, HPALETTE *palette) noexcept
{
    if (!bitmap)
        return;
    *image = bitmap->ReleaseHandle();
    *palette = bitmap->ReleasePalette();
}

void ShowWidth(const TBitmap &bitmap)
{
    char text[1024];
    std::snprintf(text, sizeof(text), "TBitmap Width: %d", static_cast<int>(bitmap.Width()));
    ShowWarningBox(text, "Width");
}

// The span is clipped to the row; a start right of the end paints nothing.
void PaintSpanRed(BYTE *row, int32_t width, int32_t start, int32_t end)
{
    if (start < 0)
        start = 0;
    if (end > width - 1)
        end = width - 1;
    if (start <= end)
        PaintPixelsRed(row + 3 * static_cast<size_t>(start), static_cast<size_t>(end - start) + 1);
}

// The working phase: the width box, then row by row. Nothing that the object
// or a callback throws gets past it; that, like a cancel answer, gives 1.
int32_t PaintSelectionRed(const kelFilterContext *context, TBitmap &bitmap) noexcept
{
    try {
        ShowWidth(bitmap);
        ListRowCursor selection(context);
        for (int32_t row = 0; row < bitmap.Height(); ++row) {
            BYTE *line = bitmap.ScanLine(row);
            ReportProgress(context, row, bitmap.Height(), kProgressText);
            if (IsCancelRequested(context) != 0)
                return KEL_RESULT_FAILED;
            int32_t start = 0;
            int32_t end = 0;
            selection.RowRange(bitmap.Width(), row, start, end);
            PaintSpanRed(line, bitmap.Width(), start, end);
        }
        return KEL_RESULT_DONE;
    } catch (...) {
        return KEL_RESULT_FAILED;
    }
}

} // namespace

int32_t KEL_API BitmapObjectFilter(kelFilterContext *context)
{
    if (IsContextRefused(context))
        return KEL_RESULT_FAILED;
    if (!IsTwentyFourBitImage(context->image))
        return KEL_RESULT_FAILED;

    std::unique_ptr<TBitmap> bitmap = CreateBitmapObject(context->image, context->palette);
    if (!bitmap)
        return KEL_RESULT_FAILED;
    const int32_t result = PaintSelectionRed(context, *bitmap);
    ReturnBitmapObject(std::move(bitmap), &context->image, &context->palette);
    return result;
}

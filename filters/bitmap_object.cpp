// "EXMPL_VCL_TBITMAP": paints the selected columns of a 24-bit image red, as
// "EXMPL_RAINT_RED" paints all of them, but through the bitmap object: the
// context's handles go into a TBitmap, rows come from its ScanLine, and the
// handles come back out of it into the context on every way out. With a
// palette the object works on a copy of the image, and the copy is what the
// host gets back. The selection comes in its list form; every row is
// reported and may be cancelled (any nonzero answer) before it is painted.
#include "classlib/bitmap.h"
#include "kelpo/column_span.h"
#include "kelpo/filter_descriptor.h"
#include "kelpo/filter_entry.h"
#include "kernels/host_callbacks.h"
#include "kernels/list_row_cursor.h"
#include "kernels/red_row_painter.h"
#include "kernels/section_description.h"
#include "kernels/warning_box.h"

#include <cstdio>
#include <memory>

namespace {

const char kProgressText[] = "Paint in Red";

// Pixels are painted as three bytes each. Rows of fewer bits are shorter than
// that, and a 32-bit image would come out striped, so every other depth is
// refused before the object takes the handles: the context stays as it came.
bool IsTwentyFourBitImage(HBITMAP image)
{
    SectionDescription description;
    return DescribeImage(image, description) && description.bitsPerPixel == 24;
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

// The context's handles inside a bitmap object, for as long as this lives.
// With a palette the object has already deleted the host's image by the
// time it exists, so the handles must go back into the context on every way
// out: a finished run, a stop, and an error thrown by the object or a
// callback alike.
class ContextBitmap {
public:
    explicit ContextBitmap(kelFilterContext &context)
        : context_(context), bitmap_(CreateBitmapObject(context.image, context.palette))
    {
    }
    ~ContextBitmap() { ReturnBitmapObject(std::move(bitmap_), &context_.image, &context_.palette); }
    ContextBitmap(const ContextBitmap &) = delete;
    ContextBitmap &operator=(const ContextBitmap &) = delete;

    explicit operator bool() const { return bitmap_ != nullptr; }
    TBitmap &operator*() const { return *bitmap_; }
    TBitmap *operator->() const { return bitmap_.get(); }

private:
    kelFilterContext &context_;
    std::unique_ptr<TBitmap> bitmap_;
};

void ShowWidth(const TBitmap &bitmap)
{
    char text[1024];
    std::snprintf(text, sizeof(text), "TBitmap Width: %d", static_cast<int>(bitmap.Width()));
    ShowWarningBox(text, "Width");
}

// A stop gives 1, unlike the other examples: this filter's hosts have
// always read it as "not finished".
int32_t BitmapObjectFilter(kelFilterContext &context)
{
    if (!IsTwentyFourBitImage(context.image))
        return KEL_RESULT_FAILED;
    const ContextBitmap bitmap(context);
    if (!bitmap)
        return KEL_RESULT_FAILED;

    ShowWidth(*bitmap);
    ListRowCursor selection(&context);
    RedRowPainter painter;
    for (int32_t row = 0; row < bitmap->Height(); ++row) {
        BYTE *line = bitmap->ScanLine(row);
        ReportProgress(&context, row, bitmap->Height(), kProgressText);
        if (ShouldStop(&context, StopRule::OnNonzero))
            return KEL_RESULT_FAILED;
        int32_t start = 0;
        int32_t end = 0;
        selection.RowRange(bitmap->Width(), row, start, end);
        // The span is clipped to the row; a start right of the end paints nothing.
        painter.Paint(line, bitmap->Width(), ClipSigned(start, end, bitmap->Width()));
    }
    return KEL_RESULT_DONE;
}

} // namespace

extern const kelFilterHeader g_bitmapObjectFilter = FilterDescriptor()
    .Id("EXMPL_VCL_TBITMAP")
    .Name("VCL TBitmap Example")
    .Procedure(FilterEntry<BitmapObjectFilter>)
    .Build();

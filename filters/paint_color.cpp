// "EXMPL_RAINT_COLOR": paints the selected columns of an 8-bit image with one
// palette index, the filter's parameter 0 (its default when it cannot be
// read). The selection comes in its array form, one span per row; every row
// is reported and may be cancelled before it is painted. Only the pixel
// bytes change: no handle, no palette and no context field is touched.
// The painting goes a strip of rows at a time, at the speed of one memset
// of the same bytes (span_fill.h).
#include "kelpo/column_span.h"
#include "kelpo/filter_descriptor.h"
#include "kelpo/filter_entry.h"
#include "kelpo/int_param.h"
#include "kelpo/row_range.h"
#include "kernels/host_callbacks.h"
#include "kernels/section_description.h"
#include "kernels/span_fill.h"

#include <algorithm>

namespace {

const char kProgressText[] = "painting in White";
constexpr int32_t kDefaultColor = 255;

// Rows per strip: enough that the strip's fill runs on without a callback
// in between, few enough that its spans fit on the stack.
constexpr int32_t kStripRows = 256;

struct StripSpans {
    ByteSpan spans[kStripRows];
    size_t count = 0;
};

// Each row is reported and queried before it is painted, as a fill row by
// row does it; the fill itself goes a strip of rows at a time, so a strip's
// reports and queries come first, then its rows up to a stop. The rows
// queried before a callback throws are painted all the same. True when the
// host asked to stop.
bool QueryStrip(kelFilterContext &context, const SectionDescription &image, int32_t first, uint32_t &cursor,
                StripSpans &strip, BYTE index, FillStores stores)
{
    const int32_t end = std::min(image.height, first + kStripRows);
    try {
        for (int32_t row = first; row < end; ++row) {
            int32_t start = 0;
            int32_t last = 0;
            GetRowRange(&context, image.width, row, cursor, start, last);
            ReportProgress(&context, row, image.height, kProgressText);
            if (ShouldStop(&context, StopRule::OnOne))
                return true;
            const ColumnSpan span = ClipUnsigned(start, last, image.width);
            if (!span.IsEmpty())
                strip.spans[strip.count++] = {image.PictureRow(row) + span.first, span.Count()};
        }
    } catch (...) {
        FillSpans(strip.spans, strip.count, index, stores);
        throw;
    }
    return false;
}

// An image of another depth, or one without pixels, is nothing to do. A
// stop ends the run as done: the rows painted so far stay painted.
int32_t PaintColorFilter(kelFilterContext &context)
{
    SectionDescription image;
    if (!DescribeImage(context.image, image) || image.bitsPerPixel != 8)
        return KEL_RESULT_DONE;

    int32_t color = kDefaultColor;
    GetIntParam(&context, 0, color);
    const BYTE index = static_cast<BYTE>(color & 0xFF);
    const FillStores stores = FillStoresFor(image.PixelBytes());

    uint32_t cursor = 0;
    for (int32_t first = 0; first < image.height; first += kStripRows) {
        StripSpans strip;
        const bool stopped = QueryStrip(context, image, first, cursor, strip, index, stores);
        FillSpans(strip.spans, strip.count, index, stores);
        if (stopped)
            break;
    }
    return KEL_RESULT_DONE;
}

const kelParam g_colorParam[] = {
    IntParamDescriptor().Id(1000).Label("Color Value:").Default(kDefaultColor).Range(0, 255).Build(),
};

const kelParamBlock g_colorParamBlock = ParamBlockDescriptor().Info(1).Params(g_colorParam).Build();

} // namespace

extern const kelFilterHeader g_paintColorFilter = FilterDescriptor()
    .Id("EXMPL_RAINT_COLOR")
    .Name("Gray Image - Paint in Color")
    .Procedure(FilterEntry<PaintColorFilter>)
    .Tag(888)
    .Params(&g_colorParamBlock)
    .Build();

// "EXMPL_RAINT_COLOR": paints the selected columns of an 8-bit image with one
// palette index, the filter's parameter 0 (its default when it cannot be
// read). The selection comes in its array form, one span per row; every row
// is reported and may be cancelled before it is painted. Only the pixel
// bytes change: no handle, no palette and no context field is touched.
#include "column_span.h"
#include "filter_descriptor.h"
#include "filter_entry.h"
#include "host_callbacks.h"
#include "int_param.h"
#include "pixel_paint.h"
#include "row_range.h"
#include "section_description.h"

namespace {

const char kProgressText[] = "painting in White";
constexpr int32_t kDefaultColor = 255;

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

    uint32_t cursor = 0;
    for (int32_t row = 0; row < image.height; ++row) {
        int32_t start = 0;
        int32_t end = 0;
        GetRowRange(&context, image.width, row, cursor, start, end);
        ReportProgress(&context, row, image.height, kProgressText);
        if (ShouldStop(&context, StopRule::OnOne))
            return KEL_RESULT_DONE;
        const ColumnSpan span = ClipUnsigned(start, end, image.width);
        if (!span.IsEmpty())
            FillBytes(image.PictureRow(row) + span.first, span.Count(), index);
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

// "KELPO_TEMPLATE_FILL": paints the selected columns of each row of a 24-bit
// image in one grey level, the filter's parameter 0 (its default, 128, when
// the host passes no value). Start from this file for a filter that honours
// the selection or takes a parameter.
#include "kelpo/column_span.h"
#include "kelpo/filter_descriptor.h"
#include "kelpo/filter_entry.h"
#include "kelpo/int_param.h"
#include "kelpo/row_range.h"

#include <windows.h>

#include <cstring>

namespace {

const char kProgressText[] = "Filling the selection";
constexpr int32_t kDefaultLevel = 128;

int32_t FillSelectionFilter(kelFilterContext &context)
{
    BITMAP image = {};
    if (GetObjectA(context.image, sizeof(image), &image) == 0 || image.bmBits == nullptr ||
        image.bmBitsPixel != 24)
        return KEL_RESULT_DONE;

    // The host's value when it passes one, otherwise the default.
    int32_t level = kDefaultLevel;
    GetIntParam(&context, 0, level);

    BYTE *const pixels = static_cast<BYTE *>(image.bmBits);
    uint32_t cursor = 0; // where GetRowRange has got to in the selection's points
    for (int32_t row = 0; row < image.bmHeight; ++row) {
        // The selection counts rows from the top of the picture; memory holds
        // the bottom row first.
        int32_t start = 0;
        int32_t end = 0;
        GetRowRange(&context, image.bmWidth, row, cursor, start, end);
        if (context.progressProc != nullptr)
            context.progressProc(row, image.bmHeight, kProgressText);
        if (context.cancelProc != nullptr && context.cancelProc() == 1)
            return KEL_RESULT_DONE;
        // The host's columns may lie outside the row: clip them to it.
        const ColumnSpan span = ClipSigned(start, end, image.bmWidth);
        BYTE *line = pixels + size_t(image.bmHeight - 1 - row) * image.bmWidthBytes;
        if (!span.IsEmpty())
            std::memset(line + 3 * span.first, static_cast<BYTE>(level), 3 * span.Count());
    }
    return KEL_RESULT_DONE;
}

const kelParam kLevelParam[] = {
    IntParamDescriptor().Id(1).Label("Grey level:").Default(kDefaultLevel).Range(0, 255).Build(),
};

const kelParamBlock kLevelBlock = ParamBlockDescriptor().Params(kLevelParam).Build();

} // namespace

extern const kelFilterHeader g_fillSelectionFilter = FilterDescriptor()
    .Id("KELPO_TEMPLATE_FILL")
    .Name("Fill the selection in grey (24 bpp)")
    .Procedure(FilterEntry<FillSelectionFilter>)
    .Params(&kLevelBlock)
    .Build();

// "EXMPL_ROT_90_DEG": turns the whole image a quarter turn to the left into a
// new section of the rotated size, reporting progress and asking for a
// cancel once per source row, then hands the new image to the host and
// deletes the old one. The palette is only read, for the new colour table.
#include "kelpo/filter_descriptor.h"
#include "kelpo/filter_entry.h"
#include "kernels/dib_image.h"
#include "kernels/fresh_pages.h"
#include "kernels/host_callbacks.h"
#include "kernels/rotate_kernels.h"

namespace {

const char kProgressText[] = "Left rotation";

bool IsRotatableDepth(uint32_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        return true;
    default:
        return false;
    }
}

// Each source row is reported and queried before it is copied, as a copy
// row by row does it; the copy itself goes a strip of rows at a time, so a
// strip's reports and queries come first, then its rows up to a stop. The
// rows queried before a callback throws are copied all the same.
uint32_t QueryStrip(const kelFilterContext &context, const QuarterTurn &turn, uint32_t first, uint32_t end)
{
    uint32_t row = first;
    try {
        for (; row < end; ++row) {
            ReportProgress(&context, int32_t(row), int32_t(turn.height), kProgressText);
            if (ShouldStop(&context, StopRule::OnOne))
                break;
        }
    } catch (...) {
        TurnRowsLeft(turn, first, row);
        throw;
    }
    return row;
}

void CopyRows(const kelFilterContext &context, const QuarterTurn &turn)
{
    for (uint32_t first = 0; first < turn.height;) {
        const uint32_t end = TurnStripEnd(turn.height, first);
        const uint32_t stop = QueryStrip(context, turn, first, end);
        TurnRowsLeft(turn, first, stop);
        if (stop < end)
            return;
        first = end;
    }
}

// A handle that is not a readable section at a depth the filter knows how to
// rotate is refused, and so is an image that cannot be made: the host keeps
// its picture, its handle left in the context, undeleted. A stop still hands
// the new image over, with the rows not yet copied as the section came.
int32_t Rotate90Filter(kelFilterContext &context)
{
    SectionDescription source;
    if (!DescribeSection(context.image, source) || !IsRotatableDepth(source.bitsPerPixel))
        return KEL_RESULT_FAILED;

    // A source with its own colour masks (5-6-5, say) keeps them: with the
    // default header its pixels would be read with other masks.
    NewImage made = CreateDibImage(source.height, source.width, source.bitsPerPixel, PaletteFill(context.palette),
                                   false, source.HasMasks() ? source.masks : nullptr);
    if (!made.HasPixels())
        return KEL_RESULT_FAILED;
    const QuarterTurn turn = {source.bits,
                              source.stride,
                              uint32_t(source.width),
                              uint32_t(source.height),
                              source.bitsPerPixel,
                              static_cast<BYTE *>(made.Pixels()),
                              DibStride(uint32_t(source.height), source.bitsPerPixel)};

    MapPagesInOrder(made.Pixels(), turn.destinationStride * turn.width);

    const HBITMAP oldImage = context.image;
    context.image = made.ReleaseImage();
    CopyRows(context, turn);
    DeleteObject(oldImage);
    GdiFlush();
    return KEL_RESULT_DONE;
}

} // namespace

// A null image is refused before anything else, as hosts have always seen.
extern const kelFilterHeader g_rotate90Filter = FilterDescriptor()
    .Id("EXMPL_ROT_90_DEG")
    .Name("Rotate image by 90 degrees")
    .Procedure(FilterEntry<Rotate90Filter, ImageRule::Required>)
    .Build();

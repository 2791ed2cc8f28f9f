// "EXMPL_ROT_90_DEG": turns the whole image a quarter turn to the left into a
// new section of the rotated size, reporting progress and asking for a
// cancel once per source row, then hands the new image to the host and
// deletes the old one. The palette is only read, for the new colour table.
#include "dib_image.h"
#include "filters.h"
#include "host_callbacks.h"
#include "rotate_kernels.h"

#include <windows.h>

namespace {

const char kProgressText[] = "Left rotation";

// What the copy needs to know of the source, from its own description.
struct SourceImage {
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;
    uint32_t stride;
    const BYTE *pixels;
};

bool IsRotatableDepth(uint32_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        return true;
    default:
        return false;
    }
}

// False for a handle that is not a readable section at a depth the filter
// knows how to rotate; the host's image is then left alone.
bool DescribeSource(HBITMAP image, SourceImage &source)
{
    BITMAP description = {};
    if (GetObjectA(image, sizeof(description), &description) != sizeof(description) ||
        description.bmBits == nullptr)
        return false;
    source.width = static_cast<uint32_t>(description.bmWidth);
    source.height = static_cast<uint32_t>(description.bmHeight);
    source.bitsPerPixel = uint32_t(description.bmPlanes) * description.bmBitsPixel;
    source.stride = static_cast<uint32_t>(description.bmWidthBytes);
    source.pixels = static_cast<const BYTE *>(description.bmBits);
    return IsRotatableDepth(source.bitsPerPixel);
}

// Each source row is reported and queried before it is copied, as a copy
// row by row does it; the copy itself goes a strip of rows at a time, so a
// strip's reports and queries come first, then its rows up to a stop. The
// rows queried before a callback throws are copied all the same.
uint32_t QueryStrip(const kelFilterContext *context, const QuarterTurn &turn, uint32_t first, uint32_t end)
{
    uint32_t row = first;
    try {
        for (; row < end; ++row) {
            ReportProgress(context, static_cast<int32_t>(row), static_cast<int32_t>(turn.height), kProgressText);
            if (IsCancelRequested(context) == 1)
                break;
        }
    } catch (...) {
        TurnRowsLeft(turn, first, row);
        throw;
    }
    return row;
}

void CopyRows(const kelFilterContext *context, const QuarterTurn &turn)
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

} // namespace

int32_t KEL_API Rotate90Filter(kelFilterContext *context)
{
    if (IsContextRefused(context) || context->image == nullptr)
        return KEL_RESULT_FAILED;
    const HBITMAP oldImage = context->image;
    SourceImage source;
    if (!DescribeSource(oldImage, source))
        return KEL_RESULT_FAILED;

    const DibImage rotated = CreateDibImage(static_cast<int32_t>(source.height), static_cast<int32_t>(source.width),
                                            source.bitsPerPixel, PaletteFill(context->palette), false);
    if (rotated.bits == nullptr) {
        // The host keeps its picture: its handle stays in the context, undeleted.
        if (rotated.image != nullptr)
            DeleteObject(rotated.image);
        return KEL_RESULT_FAILED;
    }
    context->image = rotated.image;

    // The host's callbacks run in here; whatever they throw ends the run
    // with a result code instead of crossing the boundary.
    try {
        const QuarterTurn turn = {source.pixels,       source.stride,
                                  source.width,        source.height,
                                  source.bitsPerPixel, static_cast<BYTE *>(rotated.bits),
                                  DibStride(source.height, source.bitsPerPixel)};
        CopyRows(context, turn);
        DeleteObject(oldImage);
        GdiFlush();
    } catch (...) {
        return KEL_RESULT_FAILED;
    }
    return KEL_RESULT_DONE;
}

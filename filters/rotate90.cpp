// "EXMPL_ROT_90_DEG": turns the whole image a quarter turn to the left into a
// new section of the rotated size, reporting progress and asking for a
// cancel once per source row, then hands the new image to the host and
// deletes the old one. The palette is only read, for the new colour table.
#include "dib_image.h"
#include "filters.h"
#include "host_callbacks.h"

#include <windows.h>

#include <cstring>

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

// Rows of 1 and 4 bits per pixel hold the leftmost pixel in the high bits of
// each byte. Only the pixel's own bits are read or changed, so the padding
// bits of a row's last byte keep what they hold.
uint32_t ReadPackedPixel(const BYTE *row, uint32_t x, uint32_t bitsPerPixel)
{
    const uint32_t bit = x * bitsPerPixel;
    const uint32_t shift = 8 - bitsPerPixel - bit % 8;
    return (row[bit / 8] >> shift) & ((1u << bitsPerPixel) - 1);
}

void WritePackedPixel(BYTE *row, uint32_t x, uint32_t bitsPerPixel, uint32_t value)
{
    const uint32_t bit = x * bitsPerPixel;
    const uint32_t shift = 8 - bitsPerPixel - bit % 8;
    const uint32_t mask = ((1u << bitsPerPixel) - 1) << shift;
    row[bit / 8] = static_cast<BYTE>((row[bit / 8] & ~mask) | (value << shift));
}

// Source row i becomes the new image's column H - 1 - i: its pixel j lands
// in new row j. Both images are bottom-up, so this is a turn to the left.
void CopyRowToColumn(const SourceImage &source, uint32_t sourceRow, BYTE *destination, uint32_t destinationStride)
{
    const BYTE *from = source.pixels + size_t(sourceRow) * source.stride;
    const uint32_t column = source.height - 1 - sourceRow;
    if (source.bitsPerPixel < 8) {
        BYTE *row = destination;
        for (uint32_t j = 0; j < source.width; ++j, row += destinationStride)
            WritePackedPixel(row, column, source.bitsPerPixel, ReadPackedPixel(from, j, source.bitsPerPixel));
        return;
    }
    const uint32_t pixelBytes = source.bitsPerPixel / 8;
    BYTE *to = destination + size_t(column) * pixelBytes;
    for (uint32_t j = 0; j < source.width; ++j, from += pixelBytes, to += destinationStride)
        std::memcpy(to, from, pixelBytes);
}

void CopyRows(const kelFilterContext *context, const SourceImage &source, BYTE *destination)
{
    const uint32_t destinationStride = DibStride(source.height, source.bitsPerPixel);
    const int32_t total = static_cast<int32_t>(source.height);
    for (uint32_t i = 0; i < source.height; ++i) {
        ReportProgress(context, static_cast<int32_t>(i), total, kProgressText);
        if (IsCancelRequested(context) == 1)
            return;
        CopyRowToColumn(source, i, destination, destinationStride);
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
        CopyRows(context, source, static_cast<BYTE *>(rotated.bits));
        DeleteObject(oldImage);
        GdiFlush();
    } catch (...) {
        return KEL_RESULT_FAILED;
    }
    return KEL_RESULT_DONE;
}

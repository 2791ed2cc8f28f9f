// "EXMPL_ROT_90_DEG": turns the whole image a quarter turn to the left into a
// new section of the rotated size, reporting progress and asking for a
// cancel once per source row, then hands the new image to the host and
// deletes the old one. The palette is only read, for the new colour table.
#include "dib_image.h"
#include "filter_descriptor.h"
#include "filter_entry.h"
#include "host_callbacks.h"

#include <cstring>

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
void CopyRowToColumn(const SectionDescription &source, int32_t sourceRow, const SectionDescription &rotated)
{
    const BYTE *from = source.MemoryRow(sourceRow);
    const uint32_t bits = source.bitsPerPixel;
    const uint32_t column = uint32_t(source.height - 1 - sourceRow);
    if (bits < 8) {
        for (int32_t j = 0; j < source.width; ++j)
            WritePackedPixel(rotated.MemoryRow(j), column, bits, ReadPackedPixel(from, uint32_t(j), bits));
        return;
    }
    const uint32_t pixelBytes = bits / 8;
    BYTE *to = rotated.bits + size_t(column) * pixelBytes;
    for (int32_t j = 0; j < source.width; ++j, from += pixelBytes, to += rotated.stride)
        std::memcpy(to, from, pixelBytes);
}

void CopyRows(const kelFilterContext &context, const SectionDescription &source, const SectionDescription &rotated)
{
    for (int32_t i = 0; i < source.height; ++i) {
        ReportProgress(&context, i, source.height, kProgressText);
        if (ShouldStop(&context, StopRule::OnOne))
            return;
        CopyRowToColumn(source, i, rotated);
    }
}

// A handle that is not a readable section at a depth the filter knows how to
// rotate is refused, and so is an image that cannot be made: the host keeps
// its picture, its handle left in the context, undeleted. A stop still hands
// the new image over, with the rows not yet copied as the section came.
int32_t Rotate90Filter(kelFilterContext &context)
{
    SectionDescription source;
    if (!DescribeImage(context.image, source) || !IsRotatableDepth(source.bitsPerPixel))
        return KEL_RESULT_FAILED;

    NewImage made = CreateDibImage(source.height, source.width, source.bitsPerPixel, PaletteFill(context.palette),
                                   false);
    if (!made.HasPixels())
        return KEL_RESULT_FAILED;
    SectionDescription rotated = source;
    rotated.width = source.height;
    rotated.height = source.width;
    rotated.stride = DibStride(uint32_t(rotated.width), rotated.bitsPerPixel);
    rotated.bits = static_cast<BYTE *>(made.Pixels());

    const HBITMAP oldImage = context.image;
    context.image = made.ReleaseImage();
    CopyRows(context, source, rotated);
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

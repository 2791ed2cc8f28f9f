// "KELPO_TEMPLATE_INVERT": inverts a 24-bit image in place, every colour
// byte c becoming 255 - c, row by row with a progress report and a cancel
// query before each row. Start a filter of your own from a copy of this file.
#include "kelpo/filter_descriptor.h"
#include "kelpo/filter_entry.h"

#include <windows.h>

#include <cstddef>

namespace {

const char kProgressText[] = "Inverting";

// The interface's promise: a device-independent section, bottom-up, rows
// padded to 4 bytes. bmBits is null for anything else, which is nothing to do.
int32_t InvertFilter(kelFilterContext &context)
{
    BITMAP image = {};
    if (GetObjectA(context.image, sizeof(image), &image) == 0 || image.bmBits == nullptr ||
        image.bmBitsPixel != 24)
        return KEL_RESULT_DONE;

    BYTE *const pixels = static_cast<BYTE *>(image.bmBits);
    for (LONG row = 0; row < image.bmHeight; ++row) {
        if (context.progressProc != nullptr)
            context.progressProc(row, image.bmHeight, kProgressText);
        // 1 asks to stop; the rows done so far stay done.
        if (context.cancelProc != nullptr && context.cancelProc() == 1)
            return KEL_RESULT_DONE;
        // Only the pixels: the padding at the end of the row is not the picture's.
        BYTE *line = pixels + static_cast<size_t>(row) * image.bmWidthBytes;
        for (LONG byte = 0; byte < 3 * image.bmWidth; ++byte)
            line[byte] = static_cast<BYTE>(255 - line[byte]);
    }
    return KEL_RESULT_DONE;
}

} // namespace

// FilterEntry refuses a short context and turns any exception into result 1,
// so InvertFilter starts straight at its job.
extern const kelFilterHeader g_invertFilter = FilterDescriptor()
    .Id("KELPO_TEMPLATE_INVERT")
    .Name("Invert colours (24 bpp)")
    .Procedure(FilterEntry<InvertFilter>)
    .Build();

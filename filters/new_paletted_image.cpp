// "EXMPL_NEW_PAL_IMG": shows the image's file name, then replaces the host's
// image and palette by a new 256 x 256 picture at 8 bits per pixel, a ramp of
// blue from black at the bottom row to full blue at the top, with its own
// 256-entry palette. The old image's content is never read.
#include "kelpo/filter_descriptor.h"
#include "kelpo/filter_entry.h"
#include "kernels/dib_image.h"
#include "kernels/warning_box.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kSide = 256;
constexpr uint32_t kBitsPerPixel = 8;
const char kNoFileName[] = "(the image has no file name)";

// The name is an argument of the format, never the format: a name holding
// "%s" or "%n" is shown as it stands. Longer names are cut to fit the buffer.
void ShowFileName(const char *fileName)
{
    char text[1024];
    std::snprintf(text, sizeof(text), "%s", fileName != nullptr ? fileName : kNoFileName);
    ShowWarningBox(text, "File Name");
}

// Every pixel of memory row r holds palette index r, the blue of step r.
void PaintBlueRamp(BYTE *pixels)
{
    const uint32_t stride = DibStride(kSide, kBitsPerPixel);
    for (int32_t row = 0; row < kSide; ++row)
        std::memset(pixels + size_t(row) * stride, row, kSide);
}

void DeleteIfHeld(HGDIOBJ object)
{
    if (object != nullptr)
        DeleteObject(object);
}

// The host's image and palette go only once both replacements exist, so a
// failed creation leaves the host its own picture; whatever was made then
// goes with `made`.
int32_t NewPalettedImageFilter(kelFilterContext &context)
{
    ShowFileName(context.fileName);

    NewImage made = CreateDibImage(kSide, kSide, kBitsPerPixel, BlueRampFill(), true);
    if (!made.HasPixels() || made.palette() == nullptr)
        return KEL_RESULT_FAILED;
    PaintBlueRamp(static_cast<BYTE *>(made.Pixels()));
    GdiFlush();

    DeleteIfHeld(context.palette);
    DeleteIfHeld(context.image);
    context.image = made.ReleaseImage();
    context.palette = made.ReleasePalette();
    return KEL_RESULT_DONE;
}

} // namespace

extern const kelFilterHeader g_newPalettedImageFilter = FilterDescriptor()
    .Id("EXMPL_NEW_PAL_IMG")
    .Name("8bpp - New paletted image")
    .Procedure(FilterEntry<NewPalettedImageFilter>)
    .Build();

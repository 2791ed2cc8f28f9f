#include "classlib/bitmap.h"

#include "classlib/palette_copy.h"
#include "classlib/section_order.h"

#include <string>

namespace {

void ThrowUnlessPalette(HPALETTE palette)
{
    if (GetObjectType(palette) != OBJ_PAL)
        throw BitmapError("the handle is not a logical palette");
}

} // namespace

TBitmap::~TBitmap()
{
    if (image_ != nullptr)
        DeleteObject(image_);
    if (palette_ != nullptr)
        DeleteObject(palette_);
}

void TBitmap::SetHandle(HBITMAP image)
{
    if (image == image_)
        return;
    const SectionDescription section = image != nullptr ? DescribeSectionWithOrder(image) : SectionDescription();
    ReplaceImage(image, section);
}

void TBitmap::SetPalette(HPALETTE palette)
{
    if (palette == nullptr)
        return;
    ThrowUnlessPalette(palette);
    if (image_ != nullptr) {
        const SectionCopy copy = CopySectionWithPalette(section_, palette);
        try {
            ReplaceImage(copy.image, copy.section);
        } catch (...) {
            DeleteObject(copy.image);
            throw;
        }
    }
    // The image is already the copy; a palette that cannot be deleted is
    // reported, but the object goes on with the new one.
    HPALETTE previous = palette_;
    palette_ = palette;
    if (previous != nullptr && previous != palette && !DeleteObject(previous))
        throw BitmapError("cannot delete the palette held until now");
}

BYTE *TBitmap::ScanLine(int32_t row) const
{
    if (row < 0 || row >= section_.height)
        throw BitmapError("ScanLine: row " + std::to_string(row) + " is not a row of an image " +
                          std::to_string(section_.height) + " rows high");
    GdiFlush();
    return section_.PictureRow(row);
}

HBITMAP TBitmap::ReleaseHandle() noexcept
{
    HBITMAP image = image_;
    image_ = nullptr;
    section_ = SectionDescription();
    return image;
}

HPALETTE TBitmap::ReleasePalette() noexcept
{
    HPALETTE palette = palette_;
    palette_ = nullptr;
    return palette;
}

// The image held until now is deleted before the new one is taken, so that
// a failure leaves the object with its old image.
void TBitmap::ReplaceImage(HBITMAP image, const SectionDescription &section)
{
    if (image_ != nullptr && !DeleteObject(image_))
        throw BitmapError("cannot delete the image held until now");
    image_ = image;
    section_ = section;
}

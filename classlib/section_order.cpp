#include "classlib/section_order.h"

#include "classlib/bitmap_error.h"

#include <cstring>

namespace {

// A memory device context with the image selected into it, for as long as
// it lives.
class SelectedImage {
public:
    explicit SelectedImage(HBITMAP image) : dc_(CreateCompatibleDC(nullptr))
    {
        previous_ = dc_ != nullptr ? SelectObject(dc_, image) : nullptr;
        if (previous_ == nullptr) {
            if (dc_ != nullptr)
                DeleteDC(dc_);
            throw BitmapError("the image cannot be selected into a device context (is it selected elsewhere?)");
        }
    }
    ~SelectedImage()
    {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    SelectedImage(const SelectedImage &) = delete;
    SelectedImage &operator=(const SelectedImage &) = delete;

    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

// Neither GetObject nor GetDIBits tells the row order of a section: both
// give its height as a positive number, whichever order it was made with.
// Where GDI draws the top-left pixel does tell it: invert that pixel through
// a device context, see which memory row changed, and put the bytes back.
// Every row is at least four bytes long, and the pixel lies in the first four.
bool IsTopDown(HBITMAP image, const SectionDescription &section)
{
    if (section.height < 2)
        return false; // one row reads the same in either order
    BYTE *first = section.MemoryRow(0);
    BYTE *last = section.MemoryRow(section.height - 1);
    BYTE firstBefore[4];
    BYTE lastBefore[4];
    GdiFlush();
    std::memcpy(firstBefore, first, sizeof(firstBefore));
    std::memcpy(lastBefore, last, sizeof(lastBefore));

    bool firstChanged = false;
    bool lastChanged = false;
    {
        SelectedImage selected(image);
        const BOOL inverted = PatBlt(selected.dc(), 0, 0, 1, 1, DSTINVERT);
        GdiFlush();
        firstChanged = std::memcmp(first, firstBefore, sizeof(firstBefore)) != 0;
        lastChanged = std::memcmp(last, lastBefore, sizeof(lastBefore)) != 0;
        std::memcpy(first, firstBefore, sizeof(firstBefore));
        std::memcpy(last, lastBefore, sizeof(lastBefore));
        if (!inverted)
            throw BitmapError("cannot draw on the image to find its row order");
    }
    if (firstChanged == lastChanged)
        throw BitmapError("cannot tell the row order of the image");
    return firstChanged;
}

} // namespace

SectionDescription DescribeSectionWithOrder(HBITMAP image)
{
    SectionDescription description;
    if (!DescribeSection(image, description))
        throw BitmapError("the handle is not a device-independent section");
    if (IsTopDown(image, description))
        description.order = RowOrder::TopDown;
    return description;
}

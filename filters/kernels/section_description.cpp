#include "kernels/section_description.h"

#include <cstdlib>
#include <cstring>

namespace {

// A negative height would mean a top-down section, but the system always
// reports it positive; abs keeps any other source honest.
SectionDescription FromBitmap(const BITMAP &bitmap)
{
    SectionDescription description;
    description.width = bitmap.bmWidth;
    description.height = std::abs(bitmap.bmHeight);
    description.bitsPerPixel = uint32_t(bitmap.bmPlanes) * bitmap.bmBitsPixel;
    description.stride = DibStride(uint32_t(description.width), description.bitsPerPixel);
    description.bits = static_cast<BYTE *>(bitmap.bmBits);
    return description;
}

// The system reports a plain 16-bit section as BI_BITFIELDS with the 5-5-5
// masks, so masks that are the depth's own default say nothing of the source.
bool IsStandardLayout(uint32_t bitsPerPixel, const DWORD masks[3])
{
    static const DWORD kFiveFiveFive[3] = {0x7C00, 0x03E0, 0x001F};
    static const DWORD kEightEightEight[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    const DWORD *standard = bitsPerPixel == 16 ? kFiveFiveFive : bitsPerPixel == 32 ? kEightEightEight : nullptr;
    return standard != nullptr && std::memcmp(masks, standard, 3 * sizeof(DWORD)) == 0;
}

} // namespace

uint32_t DibStride(uint32_t width, uint32_t bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) & ~31u) / 8;
}

bool DescribeImage(HBITMAP image, SectionDescription &description)
{
    BITMAP bitmap = {};
    if (GetObjectA(image, sizeof(bitmap), &bitmap) == 0 || bitmap.bmBits == nullptr)
        return false;
    description = FromBitmap(bitmap);
    return true;
}

bool DescribeSection(HBITMAP image, SectionDescription &description)
{
    DIBSECTION section = {};
    if (GetObjectA(image, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr)
        return false;
    description = FromBitmap(section.dsBm);
    if (section.dsBmih.biCompression == BI_BITFIELDS && !IsStandardLayout(description.bitsPerPixel, section.dsBitfields))
        std::memcpy(description.masks, section.dsBitfields, sizeof(description.masks));
    return true;
}

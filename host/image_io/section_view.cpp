#include "image_io/section_view.h"

#include "win32/gdi_object.h"

#include <cstring>

namespace {

// FNV-1a, eight bytes a step where it can, which is fast enough to run over
// the largest picture twice.
uint64_t Mix(uint64_t hash, const BYTE *bytes, size_t count)
{
    constexpr uint64_t kPrime = 0x100000001b3ull;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * kPrime;
    }
    for (; i < count; ++i)
        hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}

} // namespace

uint64_t PictureFingerprint(const SectionView &view)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    const int shape[] = {view.width, view.height, view.bitsPerPixel, view.bitFields ? 1 : 0};
    hash = Mix(hash, reinterpret_cast<const BYTE *>(shape), sizeof(shape));
    hash = Mix(hash, reinterpret_cast<const BYTE *>(view.masks), sizeof(view.masks));
    hash = Mix(hash, reinterpret_cast<const BYTE *>(view.colors.data()), view.colors.size() * sizeof(RGBQUAD));
    const size_t rowBytes = (static_cast<size_t>(view.width) * view.bitsPerPixel + 7) / 8;
    for (int y = 0; y < view.height; ++y)
        hash = Mix(hash, view.memoryRow(y), rowBytes);
    return hash;
}

uint64_t RowStride(uint64_t width, uint32_t bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

bool ViewSection(HBITMAP image, SectionView &view)
{
    DIBSECTION section = {};
    if (image == nullptr || GetObjectA(image, sizeof(section), &section) != sizeof(section) ||
        section.dsBm.bmBits == nullptr)
        return false;
    GdiFlush();
    view.width = section.dsBm.bmWidth;
    view.height = section.dsBm.bmHeight;
    view.bitsPerPixel = section.dsBmih.biBitCount;
    view.stride = static_cast<size_t>(RowStride(view.width, view.bitsPerPixel));
    view.topDown = section.dsBmih.biHeight < 0;
    view.bitFields = section.dsBmih.biCompression == BI_BITFIELDS;
    for (int i = 0; i < 3; ++i)
        view.masks[i] = section.dsBitfields[i];
    view.bits = static_cast<BYTE *>(section.dsBm.bmBits);
    view.colors.clear();
    if (view.bitsPerPixel <= 8) {
        // The table is read through a device context the section is selected into.
        view.colors.resize(size_t(1) << view.bitsPerPixel);
        MemoryDC dc;
        const ObjectSelection selected(dc.get(), image);
        const UINT got = selected.selected() ? GetDIBColorTable(dc.get(), 0, 256, view.colors.data()) : 0;
        for (size_t i = got; i < view.colors.size(); ++i)
            view.colors[i] = {};
    }
    return true;
}

void ReverseRows(const SectionView &view)
{
    std::vector<BYTE> spare(view.stride);
    for (int top = 0, bottom = view.height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(spare.data(), view.memoryRow(top), view.stride);
        std::memcpy(view.memoryRow(top), view.memoryRow(bottom), view.stride);
        std::memcpy(view.memoryRow(bottom), spare.data(), view.stride);
    }
}

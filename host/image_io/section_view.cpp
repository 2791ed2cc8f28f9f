#include "image_io/section_view.h"

#include "win32/gdi_object.h"

#include <cstring>

namespace {

// FNV-1a over bytes, for the picture's shape and colour table, and for
// folding the lanes below into one value.
uint64_t Mix(uint64_t hash, const BYTE *bytes, size_t count)
{
    constexpr uint64_t kPrime = 0x100000001b3ull;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}

// The pixels go through four lanes of 32-bit FNV-1a, each taking every
// fourth 4-byte word. Each step is one-to-one in the lane's value, so a
// picture that differs in any one word leaves that lane different; and
// four short chains of multiplies run side by side, where one 64-bit
// hash cost a 32-bit processor a long chain of them for every 8 bytes: it
// was the most time a small batch file spent in any one function.
class PixelLanes {
public:
    void Mix(const BYTE *bytes, size_t count)
    {
        // In locals: the lanes in memory would be read back after every
        // step, since the bytes read might be theirs.
        uint32_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
        size_t i = 0;
        for (; i + 16 <= count; i += 16) {
            uint32_t words[4];
            std::memcpy(words, bytes + i, sizeof(words));
            a = (a ^ words[0]) * kPrime;
            b = (b ^ words[1]) * kPrime;
            c = (c ^ words[2]) * kPrime;
            d = (d ^ words[3]) * kPrime;
        }
        for (; i < count; ++i)
            a = (a ^ bytes[i]) * kPrime;
        lanes_[0] = a;
        lanes_[1] = b;
        lanes_[2] = c;
        lanes_[3] = d;
    }
    uint64_t FoldInto(uint64_t hash) const
    {
        return ::Mix(hash, reinterpret_cast<const BYTE *>(lanes_), sizeof(lanes_));
    }

private:
    static constexpr uint32_t kPrime = 16777619u;
    uint32_t lanes_[4] = {2166136261u, 2166136261u ^ 1, 2166136261u ^ 2, 2166136261u ^ 3};
};

} // namespace

uint64_t PictureFingerprint(const SectionView &view)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    const int shape[] = {view.width, view.height, view.bitsPerPixel, view.bitFields ? 1 : 0};
    hash = Mix(hash, reinterpret_cast<const BYTE *>(shape), sizeof(shape));
    hash = Mix(hash, reinterpret_cast<const BYTE *>(view.masks), sizeof(view.masks));
    hash = Mix(hash, reinterpret_cast<const BYTE *>(view.colors.data()), view.colors.size() * sizeof(RGBQUAD));
    const size_t rowBytes = (static_cast<size_t>(view.width) * view.bitsPerPixel + 7) / 8;
    PixelLanes pixels;
    for (int y = 0; y < view.height; ++y)
        pixels.Mix(view.memoryRow(y), rowBytes);
    return pixels.FoldInto(hash);
}

uint64_t RowStride(uint64_t width, uint32_t bitsPerPixel)
{
    // Five pixels at 24 bits are 120 bits: (120 + 31) / 32 = 4 words, or 16 bytes, for 15 bytes of
    // pixels.
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

bool ViewSection(HBITMAP image, SectionView &view)
{
    DIBSECTION section = {};
    // For a bitmap that is not a section, GetObject fills only the smaller BITMAP part and returns
    // that size, so the returned size tells the two apart.
    if (image == nullptr || GetObjectA(image, sizeof(section), &section) != sizeof(section) ||
        section.dsBm.bmBits == nullptr)
        return false;
    // GDI may still hold batched drawing calls; they have to reach the memory before it is read
    // directly.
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
        // Entries that GDI did not deliver are zeroed, so the table always has one entry for each
        // possible pixel value.
        for (size_t i = got; i < view.colors.size(); ++i)
            view.colors[i] = {};
    }
    return true;
}

void ReverseRows(const SectionView &view)
{
    std::vector<BYTE> spare(view.stride);
    // With five rows, 0 and 4 change places, then 1 and 3; row 2 stays where it is.
    for (int top = 0, bottom = view.height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(spare.data(), view.memoryRow(top), view.stride);
        std::memcpy(view.memoryRow(top), view.memoryRow(bottom), view.stride);
        std::memcpy(view.memoryRow(bottom), spare.data(), view.stride);
    }
}

/*
 * Makes a bitmap section, with a grey table at low depths, and wraps one, filled with a
 * page-by-page pattern, as the square image. The section function hands back the pixel address
 * beside the handle, and the constructor checks both before it writes.
 */
#include "bench/bench_image.h"

#include "image_io/image_files.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

HBITMAP CreatePlainSection(long width, long height, int bitsPerPixel, BYTE **bits)
{
    // One entry per value a pixel can hold, so 16 at 4 bits. Above 8 bits the count is 0, which
    // also skips the grey loop and its division.
    const size_t tableEntries = bitsPerPixel <= 8 ? size_t(1) << bitsPerPixel : 0;
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + tableEntries * sizeof(RGBQUAD));
    auto *info = reinterpret_cast<BITMAPINFO *>(block.data());
    info->bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bitsPerPixel), BI_RGB, 0, 0, 0,
                       DWORD(tableEntries), 0};
    for (size_t k = 0; k < tableEntries; ++k) {
        // Spreads black to white evenly: at 4 bits, entry 5 gives 5 * 255 / 15 = 85.
        const BYTE grey = BYTE(k * 255 / (tableEntries - 1));
        info->bmiColors[k] = {grey, grey, grey, 0};
    }
    void *memory = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &memory, nullptr, 0);
    *bits = static_cast<BYTE *>(memory);
    return section;
}

BenchImage::BenchImage(long side, int bitsPerPixel)
    : side_(side), stride_(size_t(RowStride(uint64_t(side), uint32_t(bitsPerPixel))))
{
    image_.reset(CreatePlainSection(side, side, bitsPerPixel, &bits_));
    if (!image_ || bits_ == nullptr)
        throw std::runtime_error("cannot make a " + std::to_string(side) + " x " + std::to_string(side) +
                                 " section at " + std::to_string(bitsPerPixel) + " bits");
    // A pattern rather than zeros: every page is touched, and the paint
    // filters have green to keep.
    for (size_t offset = 0; offset < bytes(); offset += 4096)
        std::memset(bits_ + offset, int(offset / 4096 * 37 & 0xFF), std::min<size_t>(4096, bytes() - offset));
    GdiFlush();
}

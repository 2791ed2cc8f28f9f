/*
 * Converts between BMP files and GDI bitmaps by way of byte buffers in memory. Loading reads the
 * whole file, proves from its headers that the colour table and pixel rows lie inside it, and only
 * then copies them into a new section and builds the palette. Saving takes the opposite path: GDI
 * delivers the rows and colour table, the two headers are computed from them, and everything is
 * written in file order. Both directions share the row size rule, and both report failure by
 * returning false with a message in `error`.
 */
#include "bmp_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr uint16_t kBmpMagic = 0x4D42; // "BM"
constexpr uint32_t kMaxDimension = 1u << 16;

// Bytes in one row, rounded up to four; 64-bit so that no header overflows it.
uint64_t RowStride(uint64_t width, uint32_t bitsPerPixel)
{
    // Three pixels at 24 bits are 72 bits: (72 + 31) / 32 gives 3 units of 32 bits, so 12 bytes
    // for 9 bytes of colour.
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

bool IsSupportedDepth(uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Copies the value out, because offsets in a file need not suit the type's alignment: the info
// header starts at byte 14. There is no bounds check here; the caller must have shown that offset
// + sizeof(T) lies within the buffer.
template <typename T>
T ReadAt(const std::vector<unsigned char> &bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Returns a new palette handle that the caller must own, or null when GDI refuses.
HPALETTE CreatePaletteFromTable(const RGBQUAD *table, uint32_t count)
{
    // LOGPALETTE already contains one entry, so this holds one more than `count` needs.
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    auto *logical = reinterpret_cast<LOGPALETTE *>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(count);
    // The table stores blue first and a palette entry red first, so the fields are copied by name,
    // not as a block.
    for (uint32_t i = 0; i < count; ++i)
        logical->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    return CreatePalette(logical);
}

} // namespace

bool LoadBmpFile(const std::string &path, LoadedImage &loaded, std::string &error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open image '" + path + "'";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string bad = "'" + path + "' is not a readable BMP image: ";

    // The size test must come first: it is what allows the magic number to be read, and the
    // subtraction from bytes.size() further down relies on it too.
    if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) ||
        ReadAt<uint16_t>(bytes, 0) != kBmpMagic) {
        error = bad + "no BMP header";
        return false;
    }
    const auto fileHeader = ReadAt<BITMAPFILEHEADER>(bytes, 0);
    const size_t infoOffset = sizeof(BITMAPFILEHEADER);
    const uint32_t headerSize = ReadAt<uint32_t>(bytes, infoOffset);
    // Comparing with the bytes that remain, instead of adding headerSize to an offset, keeps a
    // huge header size from wrapping round. The old 12-byte core header is refused here as well.
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > bytes.size() - infoOffset) {
        error = bad + "unsupported header of " + std::to_string(headerSize) + " bytes";
        return false;
    }
    const auto info = ReadAt<BITMAPINFOHEADER>(bytes, infoOffset);
    const uint32_t bits = info.biBitCount;
    const bool bitfields = info.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32);
    if (info.biPlanes != 1 || !IsSupportedDepth(bits) || (info.biCompression != BI_RGB && !bitfields)) {
        error = bad + "only uncompressed images of 1, 4, 8, 16, 24 or 32 bits per pixel are supported";
        return false;
    }
    // Widened before the sign is changed, since -2147483648 has no positive counterpart in 32
    // bits. A negative height marks a file whose rows run from top to bottom.
    const int64_t height = info.biHeight;
    const uint64_t rows = height < 0 ? -height : height;
    // These limits also bound the later products: 65536 pixels at 32 bits make a stride of 262144
    // bytes, and 65536 such rows make 2^34, far within 64 bits.
    if (info.biWidth <= 0 || rows == 0 || static_cast<uint64_t>(info.biWidth) > kMaxDimension ||
        rows > kMaxDimension) {
        error = bad + "width and height must be 1 to 65536 pixels";
        return false;
    }

    // Colour masks follow a 40-byte header; larger headers hold them inside.
    size_t tableOffset = infoOffset + headerSize;
    if (bitfields && headerSize == sizeof(BITMAPINFOHEADER))
        tableOffset += 3 * sizeof(DWORD);
    uint32_t colors = 0;
    // At 8 bits, a biClrUsed of 16 means 16 entries, while 0 or anything from 256 up means the
    // full 256. The count therefore never exceeds the room reserved for the section's table.
    if (bits <= 8)
        colors = info.biClrUsed != 0 && info.biClrUsed < (1u << bits) ? info.biClrUsed : (1u << bits);
    const uint64_t stride = RowStride(info.biWidth, bits);
    // The order matters: bfOffBits has to be known to lie within the file before it is subtracted,
    // or the unsigned difference would wrap and let any pixel size through.
    if (tableOffset + uint64_t(colors) * sizeof(RGBQUAD) > bytes.size() ||
        fileHeader.bfOffBits > bytes.size() || stride * rows > bytes.size() - fileHeader.bfOffBits) {
        error = bad + "the file is shorter than its header says";
        return false;
    }

    // BITMAPINFO declares a single colour, so the buffer is sized by hand for the largest table,
    // 256 entries.
    std::vector<unsigned char> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto *sectionInfo = reinterpret_cast<BITMAPINFO *>(header.data());
    sectionInfo->bmiHeader = info;
    // Only the first 40 bytes of the header are passed on, so the size must say so even when the
    // file has a longer one.
    sectionInfo->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // The positive height is what makes the section bottom-up, whichever way the file runs.
    sectionInfo->bmiHeader.biHeight = static_cast<LONG>(rows);
    sectionInfo->bmiHeader.biSizeImage = static_cast<DWORD>(stride * rows);
    sectionInfo->bmiHeader.biClrUsed = colors;
    if (bitfields) {
        sectionInfo->bmiHeader.biCompression = BI_BITFIELDS;
        // The masks sit directly behind the first 40 bytes in either layout, whether they follow a
        // short header or are part of a longer one.
        std::memcpy(sectionInfo->bmiColors, bytes.data() + infoOffset + sizeof(BITMAPINFOHEADER),
                    3 * sizeof(DWORD));
    } else {
        std::memcpy(sectionInfo->bmiColors, bytes.data() + tableOffset, colors * sizeof(RGBQUAD));
    }

    void *pixels = nullptr;
    BitmapObject image(CreateDIBSection(nullptr, sectionInfo, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!image || pixels == nullptr) {
        error = "cannot create an image of " + std::to_string(info.biWidth) + " x " + std::to_string(rows) + " pixels";
        return false;
    }
    // The section is bottom-up; a top-down file's rows go in reverse.
    const unsigned char *source = bytes.data() + fileHeader.bfOffBits;
    auto *target = static_cast<unsigned char *>(pixels);
    for (uint64_t row = 0; row < rows; ++row) {
        // With three rows in a top-down file, target row 0 takes source row 2, and row 2 takes row
        // 0.
        const uint64_t sourceRow = height < 0 ? rows - 1 - row : row;
        std::memcpy(target + row * stride, source + sourceRow * stride, stride);
    }
    GdiFlush();

    PaletteObject palette;
    if (colors != 0) {
        palette.reset(CreatePaletteFromTable(sectionInfo->bmiColors, colors));
        if (!palette) {
            error = "cannot create the palette of '" + path + "'";
            return false;
        }
    }
    // Handed over only when both objects exist, so a failed load leaves the caller's `loaded` as
    // it was.
    loaded.image = std::move(image);
    loaded.palette = std::move(palette);
    return true;
}

bool SaveBmpFile(const std::string &path, HBITMAP image, std::string &error)
{
    DIBSECTION section = {};
    // GetObject fills a whole DIBSECTION only for a section; for a device-dependent bitmap it
    // returns the smaller size of a BITMAP.
    if (GetObjectA(image, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr) {
        error = "the filter left no device-independent image to write";
        return false;
    }
    const uint32_t bits = section.dsBmih.biBitCount;
    const uint32_t rows = section.dsBm.bmHeight;
    const uint64_t stride = RowStride(section.dsBm.bmWidth, bits);

    // Asking for bottom-up rows gives them in that order whatever order the
    // section keeps in memory, and fills in its colour table.
    std::vector<unsigned char> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto *info = reinterpret_cast<BITMAPINFO *>(header.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = section.dsBm.bmWidth;
    info->bmiHeader.biHeight = static_cast<LONG>(rows);
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bits);
    const bool bitfields = section.dsBmih.biCompression == BI_BITFIELDS;
    info->bmiHeader.biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
    if (bitfields)
        std::memcpy(info->bmiColors, section.dsBitfields, sizeof(section.dsBitfields));
    std::vector<unsigned char> pixels(static_cast<size_t>(stride * rows));
    MemoryDC dc;
    // GetDIBits answers the number of rows copied, so a missing device context, counted as 0,
    // takes the same error path as a failed or partial read.
    const int copied = dc.get() ? GetDIBits(dc.get(), image, 0, rows, pixels.data(), info, DIB_RGB_COLORS) : 0;
    if (copied != static_cast<int>(rows)) {
        error = "cannot read the pixels of the image the filter left";
        return false;
    }

    // A paletted file gets the full table for its depth, 16 entries at 4 bits, and biClrUsed, the
    // pixel offset and the write below all use this same count.
    const uint32_t colors = bits <= 8 ? 1u << bits : 0;
    const uint32_t masksSize = bitfields ? 3 * sizeof(DWORD) : 0;
    info->bmiHeader.biSizeImage = static_cast<DWORD>(pixels.size());
    info->bmiHeader.biClrUsed = colors;
    info->bmiHeader.biClrImportant = 0;
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = kBmpMagic;
    // An 8-bit image puts its pixels at 14 + 40 + 1024 = 1078; a 16-bit one with masks at 14 + 40
    // + 12 = 66.
    fileHeader.bfOffBits =
        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + masksSize + colors * sizeof(RGBQUAD));
    fileHeader.bfSize = static_cast<DWORD>(fileHeader.bfOffBits + pixels.size());

    // Opened only after the pixels have been read, so an image that cannot be read does not cost
    // the user an existing file of that name.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot create '" + path + "'";
        return false;
    }
    file.write(reinterpret_cast<const char *>(&fileHeader), sizeof(fileHeader));
    file.write(reinterpret_cast<const char *>(&info->bmiHeader), sizeof(BITMAPINFOHEADER));
    file.write(reinterpret_cast<const char *>(info->bmiColors), masksSize + colors * sizeof(RGBQUAD));
    file.write(reinterpret_cast<const char *>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    // A stream stays failed after an error, so this one test covers all four writes. The file is
    // closed before deletion because Windows would refuse to delete it while open.
    if (!file.flush()) {
        file.close();
        DeleteFileA(path.c_str()); // a half-written image is worse than none
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

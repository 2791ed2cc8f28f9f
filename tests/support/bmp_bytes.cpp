/*
 * Assembles a BMP file in memory from the fields of a BmpBytes: info header, then masks and
 * colours, and last the 14-byte file header, whose offsets depend on the sizes of the others.
 * Values are not checked against each other, so a test can describe an inconsistent file.
 */
#include "tests/support/bmp_bytes.h"

namespace {

// Appends the low `size` bytes, at most 4, in little-endian order: 1 in two bytes is 01 00. A
// negative height arrives as its two's complement.
void Put(std::string &bytes, uint32_t value, int size)
{
    bytes.append(reinterpret_cast<const char *>(&value), size);
}

} // namespace

std::string BmpBytes::Build() const
{
    std::string header;
    const bool core = headerSize == 12;
    Put(header, headerSize, 4);
    if (core) {
        Put(header, width, 2), Put(header, height, 2), Put(header, 1, 2), Put(header, bits, 2);
    } else {
        Put(header, width, 4), Put(header, height, 4), Put(header, 1, 2), Put(header, bits, 2);
        Put(header, compression, 4), Put(header, static_cast<uint32_t>(pixels.size()), 4);
        Put(header, 0, 4), Put(header, 0, 4), Put(header, static_cast<uint32_t>(colors.size()), 4), Put(header, 0, 4);
    }
    std::string afterHeader; // masks after a 40-byte header, then the colour table
    if (headerSize > 40) {
        for (size_t i = 0; i < 4; ++i)
            Put(header, i < masks.size() ? masks[i] : 0, 4);
        if (headerSize >= 108)
            Put(header, 0x73524742, 4); // sRGB
        // Zeroes fill the rest, up to 108 or 124 bytes.
        header.resize(headerSize, '\0');
    } else {
        for (DWORD mask : masks)
            Put(afterHeader, mask, 4);
    }
    for (const RGBQUAD &color : colors) {
        afterHeader.append(reinterpret_cast<const char *>(&color), core ? 3 : 4);
    }
    // A given pixelOffset changes the stored field alone; the pixels still follow the tables
    // directly.
    const uint32_t naturalOffset = static_cast<uint32_t>(14 + header.size() + afterHeader.size());
    const uint32_t offset = pixelOffset >= 0 ? static_cast<uint32_t>(pixelOffset) : naturalOffset;
    std::string file = "BM";
    Put(file, naturalOffset + static_cast<uint32_t>(pixels.size()), 4);
    Put(file, 0, 4);
    Put(file, offset, 4);
    return file + header + afterHeader + pixels;
}

std::string PaddedRows(const std::vector<std::vector<BYTE>> &bottomUpRows)
{
    std::string bytes;
    for (const std::vector<BYTE> &row : bottomUpRows) {
        bytes.append(reinterpret_cast<const char *>(row.data()), row.size());
        // The outer remainder keeps full rows unpadded: 5 bytes gain 3, 8 gain 0.
        bytes.append((4 - row.size() % 4) % 4, '\0');
    }
    return bytes;
}

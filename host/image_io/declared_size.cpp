#include "image_io/declared_size.h"

#include <cstdint>
#include <cstring>

namespace {

uint32_t BigEndian(const uint8_t *bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Samples a pixel for each PNG colour type; 0 for a type that is none.
unsigned PngChannels(uint8_t colourType)
{
    switch (colourType) {
    case 0: // grey
    case 3: // palette indexes
        return 1;
    case 4: // grey and alpha
        return 2;
    case 2: // RGB
        return 3;
    case 6: // RGBA
        return 4;
    }
    return 0;
}

// Huffman-coded frames (baseline, extended, progressive, lossless), which
// the bound holds for. Arithmetic coding can spend less, and has none here.
bool IsHuffmanFrame(uint8_t marker)
{
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7);
}

double PixelBytes(uint64_t width, uint64_t height, unsigned bitsPerPixel)
{
    return (double(width) * bitsPerPixel + 7) / 8 * double(height);
}

} // namespace

bool PngDeclares(const ImageSource &file, DeclaredPixels &declared)
{
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[26];
    if (!file.ReadAt(0, header, sizeof(header)) || std::memcmp(header, kSignature, 8) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    declared.width = BigEndian(header + 16, 4);
    declared.height = BigEndian(header + 20, 4);
    declared.bitsPerPixel = header[24] * PngChannels(header[25]);
    return declared.bitsPerPixel != 0;
}

bool JpegDeclares(const ImageSource &file, DeclaredPixels &declared)
{
    uint8_t start[2];
    if (!file.ReadAt(0, start, 2) || start[0] != 0xFF || start[1] != 0xD8)
        return false;
    uint64_t at = 2;
    for (int segments = 0; segments < 4096; ++segments) {
        uint8_t segment[9];
        if (!file.ReadAt(at, segment, 4) || segment[0] != 0xFF)
            return false;
        const uint8_t marker = segment[1];
        if (marker == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the scan came before any frame header
            return false;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (!IsHuffmanFrame(marker) || !file.ReadAt(at + 4, segment + 4, 5))
                return false;
            declared.height = BigEndian(segment + 5, 2);
            declared.width = BigEndian(segment + 7, 2);
            return true;
        }
        at += 2 + BigEndian(segment + 2, 2);
    }
    return false;
}

// Deflate spends at least two bits on a run of 258 bytes (a one-bit length
// code and a one-bit distance code), so no PNG is shorter than its pixel
// bytes over 1032, before the filter bytes and chunks that only add to it.
double PngLeastBytes(uint64_t width, uint64_t height, unsigned bitsPerPixel)
{
    return PixelBytes(width, height, bitsPerPixel) / 1032;
}

// A JPEG with Huffman coding spends at least a bit on every 8 x 8 block of
// its full-size component, even a blank one.
double JpegLeastBytes(uint64_t width, uint64_t height, unsigned)
{
    return double((width + 7) / 8) * double((height + 7) / 8) / 8;
}

double TiffLeastBytes(uint64_t width, uint64_t height, unsigned bitsPerPixel)
{
    return PixelBytes(width, height, bitsPerPixel) / 65536;
}

double LeastFileBytes(ImageFormat format, uint64_t width, uint64_t height, unsigned bitsPerPixel)
{
    const ImageFormatRow &row = RowOf(format);
    return row.leastBytes != nullptr ? row.leastBytes(width, height, bitsPerPixel) : 0;
}

bool HoldsDeclaredPixels(const ImageSource &source, std::string &error)
{
    const ImageFormatRow *row = source.opened() ? RowOfContents(source) : nullptr;
    DeclaredPixels declared;
    if (row == nullptr || row->declares == nullptr || row->leastBytes == nullptr || !row->declares(source, declared) ||
        double(source.size()) >= row->leastBytes(declared.width, declared.height, declared.bitsPerPixel))
        return true;
    error = "'" + source.name() + "' cannot be read: it declares " + std::to_string(declared.width) + " x " +
            std::to_string(declared.height) + " pixels in " + std::to_string(source.size()) +
            " bytes, too few for even a blank picture: the file is damaged or truncated";
    return false;
}

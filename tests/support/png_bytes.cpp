/*
 * Builds PNG data in memory from small pieces that return strings of raw bytes. PngFile joins the
 * signature and three chunks; the pixel rows pass through ZlibStored first, and PngChunk adds the
 * length and check value.
 */
#include "tests/support/png_bytes.h"

std::string BigEndian32(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

uint32_t Crc32(const std::string &bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // The mask is all ones when the low bit is set and 0 otherwise, which saves a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string PngChunk(const std::string &type, const std::string &data)
{
    return BigEndian32(uint32_t(data.size())) + type + data + BigEndian32(Crc32(type + data));
}

std::string ZlibStored(const std::string &data)
{
    std::string out = "\x78\x01";
    // Empty data still gets one final block. 70000 bytes give blocks of 65535 and 4465, and just
    // the second carries the final flag.
    for (size_t at = 0; at == 0 || at < data.size(); at += 65535) {
        const std::string block = data.substr(at, 65535);
        const uint16_t length = uint16_t(block.size());
        out += char(at + 65535 >= data.size() ? 1 : 0);
        out += {char(length), char(length >> 8), char(~length), char(~length >> 8)};
        out += block;
    }
    // Adler-32 of the uncompressed data, stored big-endian unlike the block lengths.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : data)
        a = (a + byte) % 65521, b = (b + a) % 65521;
    return out + BigEndian32(b << 16 | a);
}

std::string PngFile(uint32_t width, uint32_t height, int bitDepth, int colourType, const std::string &rows)
{
    const std::string header = BigEndian32(width) + BigEndian32(height) +
                               std::string{char(bitDepth), char(colourType), 0, 0, 0}; // deflate, no interlace
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + PngChunk("IDAT", ZlibStored(rows)) + PngChunk("IEND", "");
}

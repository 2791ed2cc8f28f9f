/*
 * Writes little-endian TIFF files into strings. TiffBytes lays out header, directory, extra data
 * and strip without gaps, and TiffDataOffset gives callers the offsets to put in their entries
 * beforehand; the two must agree on the layout.
 */
#include "tests/support/tiff_bytes.h"

namespace {

void Put16(std::string &s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void Put32(std::string &s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

} // namespace

uint32_t TiffDataOffset(size_t entries)
{
    // Header, entry count, 12 bytes an entry, then the next-directory offset: 10 entries give 134.
    return uint32_t(8 + 2 + entries * 12 + 4);
}

std::string TiffBytes(const std::vector<TiffEntry> &entries, const std::string &extra, const std::string &strip)
{
    std::string t = "II";
    Put16(t, 42);
    Put32(t, 8);
    Put16(t, uint32_t(entries.size()));
    for (const TiffEntry &entry : entries) {
        Put16(t, entry.tag);
        Put16(t, entry.type);
        Put32(t, entry.count);
        // Low byte first, so a SHORT lands in the first two bytes of the field, as the format
        // wants.
        Put32(t, entry.value);
    }
    Put32(t, 0); // no next directory
    return t + extra + strip;
}

std::string TiffWithStripSizesPastItsEnd()
{
    const std::string strip(3 * 2 * 3, '\x40');
    // Three 16-bit sample sizes take 6 bytes, too many for a value field, so they go in `extra` at
    // 134 and the strip starts at 140.
    const uint32_t samplesAt = TiffDataOffset(10), stripAt = samplesAt + 6;
    return TiffBytes({{256, 3, 1, 3},
                      {257, 3, 1, 2},
                      {258, 3, 3, samplesAt},
                      {259, 3, 1, 1}, // uncompressed
                      {262, 3, 1, 2}, // RGB
                      {273, 4, 1, stripAt},
                      {277, 3, 1, 3},
                      {278, 3, 1, 2},
                      {279, 4, 0xFFFF, uint32_t(strip.size())}, // 65535 sizes, where one fits
                      {284, 3, 1, 1}},
                     std::string("\x08\0\x08\0\x08\0", 6), strip);
}

/*
 * Walks a marker's chain of image resources to find the IPTC records, and builds a chain holding
 * them alone, with the same big-endian numbers and even padding.
 */
#include "image_io/iptc_resource.h"

#include <cstdint>

namespace {

constexpr uint16_t kIptcResource = 0x0404;

uint32_t BigEndian(const std::string &bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string BigEndianBytes(uint32_t value, int count)
{
    std::string bytes;
    for (int i = count - 1; i >= 0; --i)
        bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

} // namespace

std::string IptcInImageResources(const std::string &marker)
{
    if (marker.compare(0, sizeof(kImageResourcesHeader), kImageResourcesHeader, sizeof(kImageResourcesHeader)) != 0)
        return {};
    size_t at = sizeof(kImageResourcesHeader);
    // Seven bytes cover the signature, the id and the name's length byte, all read before the next
    // bounds check.
    while (at + 7 <= marker.size() && marker.compare(at, 4, "8BIM") == 0) {
        const uint16_t id = static_cast<uint16_t>(BigEndian(marker, at + 4, 2));
        // Length byte plus name, rounded up to even: an empty name takes 2 bytes, one of 3 letters
        // takes 4.
        const size_t nameBytes = (1 + static_cast<unsigned char>(marker[at + 6]) + 1) & ~size_t(1);
        const size_t sizeAt = at + 6 + nameBytes;
        if (sizeAt + 4 > marker.size())
            return {};
        const size_t size = BigEndian(marker, sizeAt, 4);
        const size_t dataAt = sizeAt + 4;
        // dataAt is at most marker.size() here, so the subtraction cannot wrap.
        if (size > marker.size() - dataAt)
            return {};
        if (id == kIptcResource)
            return marker.substr(dataAt, size);
        // The stored size leaves out the pad byte: 5 bytes of data advance by 6.
        at = dataAt + ((size + 1) & ~size_t(1));
    }
    return {};
}

std::string ImageResourcesOfIptc(const std::string &iptc)
{
    std::string marker(kImageResourcesHeader, sizeof(kImageResourcesHeader));
    // The two zero bytes are an empty name: its length and the padding to even.
    marker += "8BIM" + BigEndianBytes(kIptcResource, 2) + std::string(2, '\0') +
              BigEndianBytes(static_cast<uint32_t>(iptc.size()), 4) + iptc;
    if (iptc.size() % 2 != 0)
        marker += '\0';
    return marker;
}

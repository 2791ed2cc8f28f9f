/*
 * Finds a TIFF's compression by walking its first directory by hand, without a codec. The first
 * two bytes set the byte order for every later number. A failed read or a wrong mark gives false,
 * so false can also mean that the file could not be examined.
 */
#include "jpeg_in_tiff.h"

#include "file_bytes.h"
#include "kernel_handle.h"
#include "wide_text.h"

#include <windows.h>

#include <cstdint>

namespace {

constexpr uint16_t kCompressionTag = 259;
constexpr uint16_t kMaxEntries = 512; // far more than any picture's directory holds

struct ByteOrder {
    bool big = false;
    uint16_t Short(const uint8_t *b) const { return big ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]); }
    uint32_t Long(const uint8_t *b) const
    {
        // Built from two Shorts: the little-endian bytes 08 00 00 00 give 0 << 16 | 8, which is 8.
        return big ? uint32_t(Short(b)) << 16 | Short(b + 2) : uint32_t(Short(b + 2)) << 16 | Short(b);
    }
};

} // namespace

bool IsJpegCompressedTiff(const std::string &path)
{
    const KernelHandle file(CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    uint8_t header[8];
    if (!file || !ReadAt(file.get(), 0, header, sizeof(header)))
        return false;
    ByteOrder order;
    if (header[0] == 'M' && header[1] == 'M')
        order.big = true;
    else if (header[0] != 'I' || header[1] != 'I')
        return false;
    if (order.Short(header + 2) != 42)
        return false;
    const uint32_t directory = order.Long(header + 4);
    uint8_t count[2];
    if (!ReadAt(file.get(), directory, count, sizeof(count)))
        return false;
    const uint16_t entries = order.Short(count);
    // The count comes from the file and may be damaged; the cap stops a claimed 65535 entries
    // after 512 reads.
    for (uint16_t i = 0; i < entries && i < kMaxEntries; ++i) {
        uint8_t entry[12];
        // Entries follow the two-byte count, 12 bytes each: with the directory at 8, entry 1
        // starts at 8 + 2 + 12 = 22.
        if (!ReadAt(file.get(), directory + 2 + 12u * i, entry, sizeof(entry)))
            return false;
        if (order.Short(entry) == kCompressionTag) {
            // A 16-bit value sits at the front of the entry's four-byte value field in either byte
            // order, so two bytes are enough.
            const uint16_t compression = order.Short(entry + 8);
            return compression == 6 || compression == 7;
        }
    }
    return false;
}

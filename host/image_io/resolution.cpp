#include "resolution.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kMetresPerInch = 0.0254;

uint32_t BigEndian32(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

} // namespace

int32_t PixelsPerMetre(double dpi)
{
    return static_cast<int32_t>(std::lround(dpi / kMetresPerInch));
}

double DpiOf(int32_t pixelsPerMetre)
{
    const double exact = pixelsPerMetre * kMetresPerInch;
    const double whole = std::round(exact);
    return PixelsPerMetre(whole) == pixelsPerMetre ? whole : exact;
}

bool PngResolution(const ImageSource &png, double &dpiX, double &dpiY)
{
    // The chunks before the pixels, each a length, a type, its data and a
    // check value; pHYs must come before the first IDAT.
    constexpr uint64_t kSignatureSize = 8;
    constexpr uint8_t kMetreUnit = 1;
    for (uint64_t at = kSignatureSize; at + 8 <= png.size();) {
        uint8_t head[8];
        if (!png.ReadAt(at, head, sizeof(head)))
            return false;
        const uint32_t length = BigEndian32(head);
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0)
            return false;
        uint8_t data[9];
        if (std::memcmp(head + 4, "pHYs", 4) == 0) {
            if (length != sizeof(data) || !png.ReadAt(at + 8, data, sizeof(data)) || data[8] != kMetreUnit)
                return false;
            dpiX = DpiOf(static_cast<int32_t>(BigEndian32(data)));
            dpiY = DpiOf(static_cast<int32_t>(BigEndian32(data + 4)));
            return dpiX > 0 && dpiY > 0;
        }
        at += 12 + uint64_t(length);
    }
    return false;
}

/*
 * Converts between the two units by rounding.
 */
#include "image_io/resolution.h"

#include <cmath>

namespace {

constexpr double kMetresPerInch = 0.0254;

} // namespace

int32_t PixelsPerMetre(double dpi)
{
    return static_cast<int32_t>(std::lround(dpi / kMetresPerInch));
}

double DpiOf(int32_t pixelsPerMetre)
{
    const double exact = pixelsPerMetre * kMetresPerInch;
    const double whole = std::round(exact);
    // 11811 gives 299.9994, and 300 leads back to 11811: 300. 1000 gives 25.4, but 25 leads to
    // 984: 25.4 stays.
    return PixelsPerMetre(whole) == pixelsPerMetre ? whole : exact;
}

// Resolutions between dots per inch and pixels per metre, both ways: the
// usual whole resolutions come back as they went, and the others as near
// as a whole number of pixels per metre allows.
#include "image_io/resolution.h"

#include <gtest/gtest.h>

namespace {

TEST(Resolution, GoesRoundBetweenDotsPerInchAndPixelsPerMetre)
{
    const struct {
        double dpi;
        int32_t pixelsPerMetre;
        double back; // DpiOf(pixelsPerMetre)
    } cases[] = {
        {72, 2835, 72},     // 2834.6 rounds up: truncated, it would come back as 71.98
        {300, 11811, 300},  // 11811 x 0.0254 is 299.9994
        {96, 3780, 96},
        {600, 23622, 600},
        {1, 39, 1},
        {72.5, 2854, 2854 * 0.0254}, // no whole dpi stands for 2854
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.dpi);
        EXPECT_EQ(PixelsPerMetre(test.dpi), test.pixelsPerMetre);
        EXPECT_DOUBLE_EQ(DpiOf(test.pixelsPerMetre), test.back);
    }
}

} // namespace

// A picture's resolution between the two units files hold it in: dots per
// inch (JPEG, TIFF, the codecs' interface) and pixels per metre (PNG, BMP).
// Every reader and writer converts through here, so that a resolution goes
// round unchanged: 72 dpi is 2835 pixels per metre, which is 72 dpi again,
// not the 72.009 that 2835 x 0.0254 makes, nor the 71 that a writer of
// whole dots per inch would truncate that to.
#pragma once

#include <cstdint>

// The nearest whole number of pixels per metre.
int32_t PixelsPerMetre(double dpi);

// The dots per inch that `pixelsPerMetre` stands for: the whole number whose
// nearest pixels per metre it is, when there is one (a file written at 72 or
// 300 dpi), else the exact quotient.
double DpiOf(int32_t pixelsPerMetre);

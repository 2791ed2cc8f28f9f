/*
 * Turns a loaded picture, a zoom factor or one pixel into short status texts. The functions that
 * take a picture open it through ViewSection and answer an empty string where that fails, so
 * callers need no check of their own. PixelText reads the stored bytes at the picture's own depth,
 * then hands the channels to ColourText, with Channel widening those of 16-bit pixels first.
 */
#include "window/picture_text.h"

#include <cmath>
#include <cstdio>

namespace {

std::string ColourText(BYTE red, BYTE green, BYTE blue)
{
    char text[32];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", red, green, blue);
    return text;
}

// The value of a 16-bit pixel's channel, widened to eight bits.
BYTE Channel(WORD pixel, DWORD mask)
{
    // A zero mask has no lowest set bit for the loop below to find, and would leave a maximum of
    // zero to divide by.
    if (mask == 0)
        return 0;
    unsigned shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    // The mask moved down to bit 0 is the channel's largest value. For mask 0x03E0 the shift is 5
    // and the maximum 31, so a stored 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
    const DWORD maximum = mask >> shift;
    return static_cast<BYTE>(((pixel & mask) >> shift) * 255 / maximum);
}

} // namespace

std::string SizeText(const LoadedImage &picture)
{
    SectionView view;
    if (!ViewSection(picture.image.get(), view))
        return "";
    return std::to_string(view.width) + " x " + std::to_string(view.height);
}

std::string DepthText(const LoadedImage &picture)
{
    SectionView view;
    if (!ViewSection(picture.image.get(), view))
        return "";
    return std::to_string(view.bitsPerPixel) + "-bit" + (picture.alpha ? " alpha" : "");
}

std::string ZoomText(double zoom)
{
    // Rounded to whole percents: a zoom of 1/3 shows as 33%, 2/3 as 67%.
    return std::to_string(std::lround(zoom * 100)) + "%";
}

std::string PixelText(const LoadedImage &picture, long x, long y)
{
    SectionView view;
    if (!ViewSection(picture.image.get(), view) || x < 0 || y < 0 || x >= view.width || y >= view.height)
        return "";
    const BYTE *row = view.pictureRow(y);
    const std::string where = std::to_string(x) + ", " + std::to_string(y) + ": ";
    if (view.bitsPerPixel <= 8) {
        const unsigned bits = static_cast<unsigned>(view.bitsPerPixel);
        const unsigned bit = static_cast<unsigned>(x) * bits;
        // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 3 gives bit 12: byte 1,
        // shifted by 8 - 4 - 4 = 0, the low half.
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index past the end of the colour table shows as black instead of reading outside it.
        const RGBQUAD colour = index < view.colors.size() ? view.colors[index] : RGBQUAD{};
        return where + "index " + std::to_string(index) + " " +
               ColourText(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
    }
    if (view.bitsPerPixel == 16) {
        const WORD pixel = static_cast<WORD>(row[x * 2] | row[x * 2 + 1] << 8);
        // Without masks of its own a 16-bit picture is read as five bits each of red, green and
        // blue.
        const DWORD red = view.bitFields ? view.masks[0] : 0x7C00;
        const DWORD green = view.bitFields ? view.masks[1] : 0x03E0;
        const DWORD blue = view.bitFields ? view.masks[2] : 0x001F;
        return where + ColourText(Channel(pixel, red), Channel(pixel, green), Channel(pixel, blue));
    }
    const BYTE *pixel = row + x * (view.bitsPerPixel / 8);
    // The bytes are stored blue, green, red, hence the reversed order.
    std::string text = where + ColourText(pixel[2], pixel[1], pixel[0]);
    if (view.bitsPerPixel == 32 && picture.alpha)
        text += " alpha " + std::to_string(pixel[3]);
    return text;
}

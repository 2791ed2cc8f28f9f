/*
 * Moves every pixel of a section to its upright place in a second section of the same depth, masks
 * and colours, then swaps that section in. Pixels travel as raw values between PixelAt and
 * PutPixel, so no channel or palette index is interpreted. `loaded` changes only once the whole
 * copy is made.
 */
#include "image_io/orientation.h"

#include "image_io/section_view.h"

#include <cstring>

namespace {

uint32_t PixelAt(const SectionView &view, int x, int y)
{
    const BYTE *row = view.pictureRow(y);
    const int bits = view.bitsPerPixel;
    // The first pixel sits in the high bits: at 4 bits, x = 3 is in byte 1 with shift 8 - 4 - 4 =
    // 0, the low half.
    if (bits < 8)
        return (row[x * bits / 8] >> (8 - bits - x * bits % 8)) & ((1u << bits) - 1);
    uint32_t value = 0;
    std::memcpy(&value, row + x * bits / 8, bits / 8);
    return value;
}

void PutPixel(const SectionView &view, int x, int y, uint32_t value)
{
    BYTE *row = view.pictureRow(y);
    const int bits = view.bitsPerPixel;
    if (bits >= 8) {
        std::memcpy(row + x * bits / 8, &value, bits / 8);
        return;
    }
    const int shift = 8 - bits - x * bits % 8;
    BYTE &byte = row[x * bits / 8];
    // Clears only this pixel's bits, since its neighbours in the byte may already be placed.
    byte = static_cast<BYTE>((byte & ~(((1u << bits) - 1) << shift)) | (value << shift));
}

// Where stored pixel (x, y) of a width x height picture goes when turned
// upright, in picture coordinates (row 0 at the top).
void Place(int orientation, int width, int height, int x, int y, int &toX, int &toY)
{
    // For 6, a 4 x 3 picture becomes 3 x 4: stored (0, 0) goes to (2, 0), and (0, 2) to (0, 0).
    switch (orientation) {
    case 2: toX = width - 1 - x, toY = y; return;               // mirrored
    case 3: toX = width - 1 - x, toY = height - 1 - y; return;  // upside down
    case 4: toX = x, toY = height - 1 - y; return;              // mirrored upside down
    case 5: toX = y, toY = x; return;                           // mirrored, turned left
    case 6: toX = height - 1 - y, toY = x; return;              // turned left: turn right
    case 7: toX = height - 1 - y, toY = width - 1 - x; return;  // mirrored, turned right
    case 8: toX = y, toY = width - 1 - x; return;               // turned right: turn left
    }
    toX = x, toY = y;
}

} // namespace

bool TurnUpright(LoadedImage &loaded, std::string &error)
{
    const int orientation = loaded.metadata.orientation;
    SectionView from;
    if (orientation < 2 || orientation > 8 || !ViewSection(loaded.image.get(), from)) {
        // An orientation of 0 stays 0, so a picture without one is not given one.
        loaded.metadata.orientation = orientation == 0 ? 0 : 1;
        return true;
    }
    // Orientations 5 to 8 exchange rows and columns, so the sides change places.
    const bool swapped = orientation >= 5;
    const int width = swapped ? from.height : from.width;
    const int height = swapped ? from.width : from.height;
    const unsigned colorCount = from.bitsPerPixel <= 8 ? static_cast<unsigned>(from.colors.size()) : 0;
    BitmapObject turned = CreateSection(width, height, from.bitsPerPixel, from.bitFields ? from.masks : nullptr,
                                        from.colors.data(), colorCount, error);
    SectionView to;
    if (!turned || !ViewSection(turned.get(), to))
        return false;
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x) {
            int toX = 0;
            int toY = 0;
            Place(orientation, from.width, from.height, x, y, toX, toY);
            PutPixel(to, toX, toY, PixelAt(from, x, y));
        }
    loaded.image = std::move(turned);
    loaded.metadata.orientation = 1;
    // Tells ExifToWrite to correct the tag inside the EXIF block, which still holds the old value.
    loaded.metadata.turnedUpright = true;
    return true;
}

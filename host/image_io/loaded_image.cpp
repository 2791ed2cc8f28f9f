/*
 * Makes the GDI objects that hold a loaded picture. A reader calls CreateSection for an empty
 * bitmap, fills in its rows, and then gives it to TakeImage, which adds a palette when there are
 * colours and moves both into the LoadedImage. On failure each returns an empty object or false
 * with a reason in the error text.
 */
#include "image_io/loaded_image.h"

#include "image_io/section_view.h"

#include <cstring>
#include <vector>

BitmapObject CreateSection(int width, int height, int bitsPerPixel, const DWORD *masks, const RGBQUAD *colors,
                           unsigned colorCount, std::string &error)
{
    // Room for a full table of 256 colours; colorCount must not exceed that. The three masks use
    // the same space, and are taken in preference to colours.
    std::vector<unsigned char> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto *info = reinterpret_cast<BITMAPINFO *>(header.data());
    // Multiplied in 64 bits, as 65536 x 65536 pixels of 24 bits come to 12288 MB.
    const uint64_t bytes = RowStride(width, bitsPerPixel) * static_cast<uint64_t>(height);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info->bmiHeader.biCompression = masks != nullptr ? BI_BITFIELDS : BI_RGB;
    info->bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
    info->bmiHeader.biClrUsed = colorCount;
    if (masks != nullptr)
        std::memcpy(info->bmiColors, masks, 3 * sizeof(DWORD));
    else if (colorCount != 0)
        std::memcpy(info->bmiColors, colors, colorCount * sizeof(RGBQUAD));

    void *pixels = nullptr;
    BitmapObject image;
    // A size beyond 32 bits would have been cut short in biSizeImage, so no section is asked for
    // and the error below is given.
    if (bytes <= 0xFFFFFFFFull)
        image.reset(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!image || pixels == nullptr) {
        error = "cannot make an image of " + std::to_string(width) + " x " + std::to_string(height) + " at " +
                std::to_string(bitsPerPixel) + " bits (" + std::to_string(bytes >> 20) +
                " MB): not enough memory";
        image.reset();
    }
    return image;
}

PaletteObject PaletteFromColors(const std::vector<RGBQUAD> &colors)
{
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
    auto *logical = reinterpret_cast<LOGPALETTE *>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(colors.size());
    for (size_t i = 0; i < colors.size(); ++i)
        logical->palPalEntry[i] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    return PaletteObject(CreatePalette(logical));
}

bool TakeImage(BitmapObject image, const std::vector<RGBQUAD> &colors, bool alpha, const std::string &path,
               LoadedImage &loaded, std::string &error)
{
    PaletteObject palette;
    // No colours means no palette and is not an error. On failure the image, owned by this call,
    // is released and loaded stays unchanged.
    if (!colors.empty() && !(palette = PaletteFromColors(colors))) {
        error = "cannot create the palette of '" + path + "'";
        return false;
    }
    loaded.image = std::move(image);
    loaded.palette = std::move(palette);
    loaded.alpha = alpha;
    return true;
}

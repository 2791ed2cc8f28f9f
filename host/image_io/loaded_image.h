// An image read from a file, as the host hands it to a filter: a bottom-up
// device-independent section with, for the paletted depths, a logical
// palette made from its colour table.
#pragma once

#include "image_io/image_metadata.h"
#include "win32/gdi_object.h"

#include <cstdint>
#include <string>
#include <vector>

// The widest and tallest picture the host reads, whatever the format: the
// readers of every format refuse a larger one with the same line.
constexpr uint32_t kMaxImageSide = 1u << 16;

struct LoadedImage {
    BitmapObject image;
    PaletteObject palette; // null above 8 bits per pixel
    bool alpha = false;    // a 32-bit picture whose fourth byte is opacity
    ImageMetadata metadata;
    // What the reader has to say of a picture it could read (a library's
    // warnings), for the host's notes.
    std::vector<std::string> notes;
};

// The logical palette of a colour table, as the host hands it to a filter
// beside a paletted picture; null when the system cannot make it.
PaletteObject PaletteFromColors(const std::vector<RGBQUAD> &colors);

// A bottom-up section of the given depth. `masks` (red, green, blue) makes a
// bit-field section; `colors` becomes the colour table. Null, with a
// one-line reason in `error`, when the system cannot make it (often: not
// enough memory for a large picture).
BitmapObject CreateSection(int width, int height, int bitsPerPixel, const DWORD *masks, const RGBQUAD *colors,
                           unsigned colorCount, std::string &error);

// Completes `loaded` with a filled section, the palette of its colour table
// (none when `colors` is empty) and its alpha flag. False, with a reason in
// `error`, when the palette cannot be made.
bool TakeImage(BitmapObject image, const std::vector<RGBQUAD> &colors, bool alpha, const std::string &path,
               LoadedImage &loaded, std::string &error);

// Reads and writes BMP files as device-independent sections.
//
// Reading gives a bottom-up section at the file's own depth (1, 4, 8, 16, 24
// or 32 bits per pixel) with the file's colour table, plus a logical palette
// made from that table for the paletted depths. Writing takes any section,
// as a filter may leave it, and stores it at its own depth and size.
#pragma once

#include "gdi_object.h"

#include <string>

struct LoadedImage {
    BitmapObject image;
    PaletteObject palette; // null for 16, 24 and 32 bits per pixel
};

bool LoadBmpFile(const std::string &path, LoadedImage &loaded, std::string &error);
bool SaveBmpFile(const std::string &path, HBITMAP image, std::string &error);

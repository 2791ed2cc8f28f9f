// Reads a BMP file byte by byte, independently of the host's own reader, so
// that tests check what the host really wrote.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ImageFile {
    BITMAPINFOHEADER header = {};
    std::vector<RGBQUAD> colors;
    std::vector<BYTE> pixels; // rows in file order
    size_t stride = 0;

    int width() const { return header.biWidth; }
    int height() const { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }
    // Picture row 0 is the top of the picture, whatever the file's row order.
    const BYTE *pictureRow(int row) const
    {
        return pixels.data() + stride * (header.biHeight < 0 ? row : height() - 1 - row);
    }
    const BYTE *pixel(int x, int y) const { return pictureRow(y) + x * header.biBitCount / 8; }
};

// False (with a test failure) when the file is missing or malformed.
bool ReadImageFile(const std::string &path, ImageFile &image);

// Writes a section as a plain bottom-up BMP, independently of the host's
// writer, so that the host reads what another program wrote; fails the test
// when it cannot.
class TestSection;
void WriteImageFile(const std::string &path, const TestSection &section);

// An 8-bit image with the grey ramp as its colour table, pixel (x, y) of the
// picture (y from the top) holding index(x, y).
void WriteGreyImageFile(const std::string &path, int width, int height, BYTE (*index)(int x, int y));

#include "image_file.h"

#include "bmp_file.h"
#include "test_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

bool ReadImageFile(const std::string &path, ImageFile &image)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    BITMAPFILEHEADER fileHeader;
    if (bytes.size() < sizeof(fileHeader) + sizeof(image.header)) {
        ADD_FAILURE() << path << ": missing or too short for a BMP (" << bytes.size() << " bytes)";
        return false;
    }
    std::memcpy(&fileHeader, bytes.data(), sizeof(fileHeader));
    std::memcpy(&image.header, bytes.data() + sizeof(fileHeader), sizeof(image.header));
    const BITMAPINFOHEADER &h = image.header;
    image.stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    const size_t tableStart = sizeof(fileHeader) + h.biSize + (h.biCompression == BI_BITFIELDS ? 12 : 0);
    const size_t colorCount = h.biClrUsed != 0 ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
    const size_t pixelBytes = image.stride * image.height();
    if (fileHeader.bfType != 0x4D42 || tableStart + colorCount * 4 > bytes.size() ||
        fileHeader.bfOffBits + pixelBytes > bytes.size()) {
        ADD_FAILURE() << path << ": malformed BMP";
        return false;
    }
    image.colors.resize(colorCount);
    std::memcpy(image.colors.data(), bytes.data() + tableStart, colorCount * 4);
    image.pixels.assign(bytes.begin() + fileHeader.bfOffBits, bytes.begin() + fileHeader.bfOffBits + pixelBytes);
    return true;
}

void WriteGreyImageFile(const std::string &path, int width, int height, BYTE (*index)(int x, int y))
{
    TestSection image(width, height, 8, GreyRamp(256));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *image.pixel(x, y) = index(x, y);
    WriteImageFile(path, image);
}

void WriteImageFile(const std::string &path, const TestSection &section)
{
    std::string error;
    ASSERT_TRUE(SaveBmpFile(path, section.handle(), error)) << error;
}

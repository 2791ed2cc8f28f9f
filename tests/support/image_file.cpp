/*
 * Turns BMP files into ImageFile records and test sections into BMP files, working on whole files
 * in memory through FileBytes and WriteFileBytes. The reader derives the row length and the place
 * of the colour table from the header, then copies the table and the pixels in file order.
 * WriteGreyImageFile paints a section and leaves the writing to WriteImageFile.
 */
#include "tests/support/image_file.h"

#include "tests/support/host_process.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <cstring>

// The header is copied into `image` before the later checks, so after a false return `image` may
// be partly changed.
bool ReadImageFile(const std::string &path, ImageFile &image)
{
    const std::string read = FileBytes(path);
    const std::vector<BYTE> bytes(read.begin(), read.end());
    BITMAPFILEHEADER fileHeader;
    if (bytes.size() < sizeof(fileHeader) + sizeof(image.header)) {
        ADD_FAILURE() << path << ": missing or too short for a BMP (" << bytes.size() << " bytes)";
        return false;
    }
    std::memcpy(&fileHeader, bytes.data(), sizeof(fileHeader));
    std::memcpy(&image.header, bytes.data() + sizeof(fileHeader), sizeof(image.header));
    const BITMAPINFOHEADER &h = image.header;
    // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    image.stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    // With BI_BITFIELDS, three 4-byte colour masks are taken to lie between the header and the
    // table.
    const size_t tableStart = sizeof(fileHeader) + h.biSize + (h.biCompression == BI_BITFIELDS ? 12 : 0);
    // A count of zero means the full table at a paletted depth, such as 16 entries at 4 bits, and
    // no table above 8 bits.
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

// A plain bottom-up BMP with a 40-byte header and the full colour table of
// a paletted depth: the most common form, written independently of the host.
void WriteImageFile(const std::string &path, const TestSection &section)
{
    std::vector<RGBQUAD> colors = ColorTableOf(section.handle());
    // A shorter table is filled up with black, so that its size matches the depth: 16 entries at 4
    // bits, 256 at 8.
    if (section.bitsPerPixel() <= 8)
        colors.resize(size_t(1) << section.bitsPerPixel());
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = section.width();
    info.biHeight = section.height();
    info.biPlanes = 1;
    info.biBitCount = static_cast<WORD>(section.bitsPerPixel());
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(section.imageBytes());
    info.biClrUsed = static_cast<DWORD>(colors.size());
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfOffBits = static_cast<DWORD>(sizeof(fileHeader) + sizeof(info) + colors.size() * sizeof(RGBQUAD));
    fileHeader.bfSize = static_cast<DWORD>(fileHeader.bfOffBits + section.imageBytes());

    std::string file(reinterpret_cast<const char *>(&fileHeader), sizeof(fileHeader));
    file.append(reinterpret_cast<const char *>(&info), sizeof(info));
    file.append(reinterpret_cast<const char *>(colors.data()), colors.size() * 4);
    // The positive biHeight declares the rows bottom-up, so the last picture row is written first;
    // at height 3, picture row 0 becomes file row 2.
    for (int row = section.height() - 1; row >= 0; --row)
        file.append(reinterpret_cast<const char *>(section.pictureRow(row)), section.stride());
    // A failed assertion leaves only this function; the calling test goes on unless it checks for
    // the failure.
    ASSERT_TRUE(WriteFileBytes(path, file)) << "cannot write " << path;
}

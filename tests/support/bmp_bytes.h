// BMP files byte by byte, in any of the forms other programs write (core or
// V4 headers, bit fields, RLE, odd pixel offsets), so that tests can hand
// the host exactly the file a case needs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct BmpBytes {
    uint32_t headerSize = 40; // 12, 40, 108 or 124
    int32_t width = 0;
    int32_t height = 0;       // negative: top-down
    uint16_t bits = 24;
    uint32_t compression = BI_RGB;
    std::vector<DWORD> masks; // red, green, blue (and alpha, in a V4 or V5 header)
    std::vector<RGBQUAD> colors;
    std::string pixels;       // as stored: padded rows, or RLE codes
    int64_t pixelOffset = -1; // -1: right after the headers, masks and colour table

    std::string Build() const;
};

// Rows of 8-bit indexes, bottom row first, each padded to four bytes.
std::string PaddedRows(const std::vector<std::vector<BYTE>> &bottomUpRows);

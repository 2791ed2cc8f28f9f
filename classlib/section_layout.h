// Where a device-independent section keeps its pixels and in which order.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct SectionLayout {
    int32_t width = 0;
    int32_t height = 0;      // always positive
    int32_t bitsPerPixel = 0;
    size_t stride = 0;       // bytes from one memory row to the next
    bool topDown = false;    // memory row 0 is the top picture row
    BYTE *bits = nullptr;    // memory row 0
};

// Describes a section; throws BitmapError for a handle that is not one.
SectionLayout DescribeSection(HBITMAP image);

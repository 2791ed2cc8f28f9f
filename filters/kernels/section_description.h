// What a filter needs to know of a device-independent section to reach its
// pixels, and the one rule for the length of its rows.
//
//   SectionDescription image;
//   if (!DescribeImage(context.image, image)) ... no pixels to work on
//   BYTE *top = image.PictureRow(0);   // rows counted from the top of the picture
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Bytes in one pixel row: the row's bits rounded up to whole 32-bit words.
uint32_t DibStride(uint32_t width, uint32_t bitsPerPixel);

// Which end of the picture the first row in memory holds.
enum class RowOrder { BottomUp, TopDown };

struct SectionDescription {
    int32_t width = 0;
    int32_t height = 0;          // rows, always counted positive
    uint32_t bitsPerPixel = 0;   // planes times bits per plane
    uint32_t stride = 0;         // bytes from one memory row to the next
    RowOrder order = RowOrder::BottomUp;
    // The colour masks (red, green, blue) of a 16- or 32-bit section made
    // with BI_BITFIELDS; all 0 for the standard layouts (5-5-5 and 8-8-8),
    // however the section was made.
    DWORD masks[3] = {};
    BYTE *bits = nullptr;        // memory row 0

    // True when the section has colour masks of its own, as above.
    bool HasMasks() const { return masks[0] != 0 || masks[1] != 0 || masks[2] != 0; }

    BYTE *MemoryRow(int32_t row) const { return bits + size_t(stride) * size_t(row); }
    // Row 0 is the top of the picture, whatever the order in memory.
    BYTE *PictureRow(int32_t row) const
    {
        return MemoryRow(order == RowOrder::TopDown ? row : height - 1 - row);
    }
    size_t PixelBytes() const { return size_t(stride) * size_t(height); }
};

// The host's image as GetObjectA describes it. The interface promises a
// bottom-up section, and the description cannot tell otherwise, so the rows
// are taken as bottom-up. False, with nothing described, for a handle that
// is not a bitmap or has no pixel memory of its own (no section).
bool DescribeImage(HBITMAP image, SectionDescription &description);

// The same from the section's full record, masks included. The row order is
// still taken as bottom-up: the record gives the height positive whichever
// order the section was made in, so only a caller that can draw on the
// section can find out (the bitmap object does).
bool DescribeSection(HBITMAP image, SectionDescription &description);

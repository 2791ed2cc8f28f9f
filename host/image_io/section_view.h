// What a device-independent section is, read back from its handle: size,
// depth, colour masks, colour table and its pixel memory, rows in picture
// order whichever way the section keeps them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct SectionView {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    size_t stride = 0;
    bool topDown = false;
    bool bitFields = false;
    DWORD masks[3] = {}; // red, green, blue, when bitFields
    std::vector<RGBQUAD> colors;
    BYTE *bits = nullptr;

    BYTE *pictureRow(int row) const { return bits + stride * static_cast<size_t>(topDown ? row : height - 1 - row); }
    BYTE *memoryRow(int row) const { return bits + stride * static_cast<size_t>(row); }
    uint64_t pixelBytes() const { return stride * static_cast<uint64_t>(height); }
};

// False when `image` is no device-independent section (a device bitmap, a
// deleted or foreign handle), which has no pixel memory to read.
bool ViewSection(HBITMAP image, SectionView &view);

// A fingerprint of the picture: its size, depth, masks, colour table and
// every pixel byte (not the row padding); equal pictures have equal ones.
uint64_t PictureFingerprint(const SectionView &view);

// Bytes in one row of `width` pixels, rounded up to four; 64-bit so that no
// header can overflow it.
uint64_t RowStride(uint64_t width, uint32_t bitsPerPixel);

// Puts the rows of the section's memory in reverse order, in place: rows
// that came top first (from a codec or a top-down file) end bottom first.
void ReverseRows(const SectionView &view);

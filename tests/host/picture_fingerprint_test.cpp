// The fingerprint that tells a filter left its picture unchanged: every
// pixel byte counts, wherever it falls among the hash's lanes and a row's
// last bytes; the row padding and nothing else is left out.
#include "image_io/section_view.h"
#include "win32/gdi_object.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct Section {
    GdiObject<HBITMAP> bitmap;
    SectionView view;
};

// A 24-bit section of `width` x `height` whose bytes count up from `seed`.
Section MakeSection(int width, int height, BYTE seed = 1)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    Section section;
    section.bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_TRUE(section.bitmap && ViewSection(section.bitmap.get(), section.view));
    BYTE next = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            section.view.memoryRow(y)[x] = next++;
    return section;
}

TEST(PictureFingerprint, EveryPixelByteCountsAndThePaddingDoesNot)
{
    // 7 pixels are 21 bytes a row: one block of 16 for the lanes, 5 after it,
    // and 3 bytes of padding.
    for (const std::pair<int, int> &size : {std::pair<int, int>{7, 3}, {16, 2}, {1, 1}, {45, 5}}) {
        const int width = size.first, height = size.second;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        Section section = MakeSection(width, height);
        const uint64_t original = PictureFingerprint(section.view);
        EXPECT_EQ(PictureFingerprint(MakeSection(width, height).view), original) << "the same pixels again";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x) {
                BYTE &byte = section.view.memoryRow(y)[x];
                for (const BYTE flip : {BYTE(1), BYTE(0x80)}) {
                    byte ^= flip;
                    EXPECT_NE(PictureFingerprint(section.view), original) << "byte " << x << " of row " << y;
                    byte ^= flip;
                }
            }
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        if (section.view.stride > rowBytes) {
            section.view.memoryRow(0)[rowBytes] ^= 0xFF;
            EXPECT_EQ(PictureFingerprint(section.view), original) << "the padding";
        }
    }
}

TEST(PictureFingerprint, TheSameBytesInAnotherShapeOrOrderDiffer)
{
    const uint64_t wide = PictureFingerprint(MakeSection(8, 2).view);
    EXPECT_NE(PictureFingerprint(MakeSection(2, 8).view), wide) << "turned";
    EXPECT_NE(PictureFingerprint(MakeSection(16, 1).view), wide) << "one long row";
    Section swapped = MakeSection(8, 2);
    for (size_t x = 0; x < 24; ++x)
        std::swap(swapped.view.memoryRow(0)[x], swapped.view.memoryRow(1)[x]);
    EXPECT_NE(PictureFingerprint(swapped.view), wide) << "rows swapped";
}

} // namespace

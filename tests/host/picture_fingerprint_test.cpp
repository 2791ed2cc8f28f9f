// The fingerprint that tells a filter left its picture unchanged: every
// pixel byte counts, wherever it falls among the hash's lanes and a row's
// last bytes; the row padding and nothing else is left out.
#include "image_io/section_view.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A 24-bit section of `width` x `height` whose pixel bytes count up from 1.
class CountingSection {
public:
    CountingSection(int width, int height) : section_(width, height, 24)
    {
        EXPECT_TRUE(ViewSection(section_.handle(), view_));
        BYTE next = 1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x)
                view_.memoryRow(y)[x] = next++;
    }
    const SectionView &view() const { return view_; }

private:
    TestSection section_;
    SectionView view_;
};

TEST(PictureFingerprint, EveryPixelByteCountsAndThePaddingDoesNot)
{
    // 7 pixels are 21 bytes a row: one block of 16 for the lanes, 5 after it,
    // and 3 bytes of padding.
    for (const std::pair<int, int> &size : {std::pair<int, int>{7, 3}, {16, 2}, {1, 1}, {45, 5}}) {
        const int width = size.first, height = size.second;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const CountingSection section(width, height);
        const uint64_t original = PictureFingerprint(section.view());
        EXPECT_EQ(PictureFingerprint(CountingSection(width, height).view()), original) << "the same pixels again";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x) {
                BYTE &byte = section.view().memoryRow(y)[x];
                for (const BYTE flip : {BYTE(1), BYTE(0x80)}) {
                    byte ^= flip;
                    EXPECT_NE(PictureFingerprint(section.view()), original) << "byte " << x << " of row " << y;
                    byte ^= flip;
                }
            }
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        if (section.view().stride > rowBytes) {
            section.view().memoryRow(0)[rowBytes] ^= 0xFF;
            EXPECT_EQ(PictureFingerprint(section.view()), original) << "the padding";
        }
    }
}

TEST(PictureFingerprint, TheSameBytesInAnotherShapeOrOrderDiffer)
{
    const uint64_t wide = PictureFingerprint(CountingSection(8, 2).view());
    EXPECT_NE(PictureFingerprint(CountingSection(2, 8).view()), wide) << "turned";
    EXPECT_NE(PictureFingerprint(CountingSection(16, 1).view()), wide) << "one long row";
    const CountingSection swapped(8, 2);
    for (size_t x = 0; x < 24; ++x)
        std::swap(swapped.view().memoryRow(0)[x], swapped.view().memoryRow(1)[x]);
    EXPECT_NE(PictureFingerprint(swapped.view()), wide) << "rows swapped";
}

} // namespace

// What the filters learn of a section: size, depth, stride, pixel memory,
// and the colour masks of a bit-field section, which only the full record
// carries; handles without pixels of their own describe nothing.
#include "kernels/section_description.h"
#include "tests/support/test_section.h"
#include "win32/gdi_object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 16-bit section with 5-6-5 masks, which TestSection does not make.
BitmapObject MakeBitFieldSection(int width, int height)
{
    // The three masks sit directly after the 40-byte header, which is where a BI_BITFIELDS bitmap
    // is read from, so the struct can be passed as a BITMAPINFO. The positive height makes the
    // section bottom-up.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info = {{sizeof(BITMAPINFOHEADER), width, height, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xF800, 0x07E0, 0x001F}};
    void *bits = nullptr;
    return BitmapObject(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
}

// Gives the masks in decimal, so 0xF800, 0x07E0 and 0x001F become "63488 2016 31"; a failed
// comparison then shows all three at once.
std::string Masks(const SectionDescription &description)
{
    return std::to_string(description.masks[0]) + " " + std::to_string(description.masks[1]) + " " +
           std::to_string(description.masks[2]);
}

TEST(SectionDescription, SizeDepthStrideAndPixelsOfEveryDepth)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        // Depths up to 8 bits index a colour table and get its full size, 1 << 4 = 16 entries at 4
        // bits; deeper sections get none.
        TestSection image(9, 7, bits, bits <= 8 ? GreyRamp(1 << bits) : std::vector<RGBQUAD>());
        // The system's own record of the bitmap is an independent source for the pixel address.
        BITMAP system = {};
        ASSERT_NE(GetObjectA(image.handle(), sizeof(system), &system), 0);
        for (bool full : {false, true}) {
            SCOPED_TRACE(full ? "DescribeSection" : "DescribeImage");
            // A fresh description for each call, so masks found by one function cannot show up in
            // the other's result.
            SectionDescription description;
            ASSERT_TRUE(full ? DescribeSection(image.handle(), description) : DescribeImage(image.handle(), description));
            EXPECT_EQ(description.width, 9);
            EXPECT_EQ(description.height, 7);
            EXPECT_EQ(description.bitsPerPixel, uint32_t(bits));
            EXPECT_EQ(description.stride, image.stride());
            EXPECT_EQ(description.bits, system.bmBits);
            // With 7 rows the top one is number 6 in memory. At 24 bits a row is 9 * 3 = 27 bytes,
            // padded to 28, so it starts 168 bytes in.
            EXPECT_EQ(description.PictureRow(0) - description.bits, 6 * ptrdiff_t(image.stride()))
                << "bottom-up: the top row is last in memory";
            // A plain 16-bit section is 5-5-5, and the system may report
            // those masks in the full record; no other depth has any.
            if (full && bits == 16)
                EXPECT_TRUE(Masks(description) == "0 0 0" || Masks(description) == "31744 992 31")
                    << Masks(description);
            else
                EXPECT_EQ(Masks(description), "0 0 0");
        }
    }
}

TEST(SectionDescription, OnlyTheFullRecordCarriesBitFieldMasks)
{
    const BitmapObject image = MakeBitFieldSection(5, 2);
    ASSERT_TRUE(image);
    SectionDescription full;
    ASSERT_TRUE(DescribeSection(image.get(), full));
    EXPECT_EQ(Masks(full), std::to_string(0xF800) + " " + std::to_string(0x07E0) + " " + std::to_string(0x001F));
    SectionDescription plain;
    ASSERT_TRUE(DescribeImage(image.get(), plain));
    EXPECT_EQ(Masks(plain), "0 0 0");
    // Five 16-bit pixels take 10 bytes, which row padding to four bytes raises to 12.
    EXPECT_EQ(plain.stride, 12u);
}

TEST(SectionDescription, HandlesWithoutPixelsOfTheirOwnDescribeNothing)
{
    // CreateBitmap makes a valid bitmap that is no DIB section, so it has no pixel address to
    // report.
    const BitmapObject deviceBitmap(CreateBitmap(4, 4, 1, 1, nullptr));
    const struct {
        const char *name;
        HBITMAP handle;
    } cases[] = {
        {"null", nullptr},
        {"a device-dependent bitmap", deviceBitmap.get()},
        {"a dead handle", reinterpret_cast<HBITMAP>(0x0BAD0BAD)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SectionDescription description;
        // A marker value: both calls must fail and leave it as it was.
        description.width = 77;
        EXPECT_FALSE(DescribeImage(c.handle, description));
        EXPECT_FALSE(DescribeSection(c.handle, description));
        EXPECT_EQ(description.width, 77) << "nothing is described";
    }
}

} // namespace

/*
 * Makes DIB sections over memory that the test also maps itself, and reads back what GDI knows of
 * a bitmap. The file mapping is filled with the sentinel before the section is created on it, so
 * the test's view and GDI's bits are the same bytes. GDI may batch its drawing, so code that reads
 * pixels directly flushes first. The free functions take a plain HBITMAP and so also work on
 * bitmaps that a TestSection did not make.
 */
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

// Rows are rounded up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is
// 4 units, so the stride is 16 bytes.
TestSection::TestSection(int width, int height, int bitsPerPixel, const std::vector<RGBQUAD> &colors, bool topDown)
    : width_(width), height_(height), bits_(bitsPerPixel), topDown_(topDown),
      stride_(((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4)
{
    const size_t total = imageBytes() + kTailBytes;
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(total),
                                  nullptr);
    view_ = mapping_ ? MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, total) : nullptr;
    if (view_ == nullptr)
        throw std::runtime_error("cannot map memory for a test section");
    std::memset(view_, kSentinel, total);

    // Has room for the largest colour table, 256 entries; `colors` must not hold more.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto *info = reinterpret_cast<BITMAPINFO *>(header.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    // A negative height asks for a top-down section.
    info->bmiHeader.biHeight = topDown ? -height : height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info->bmiHeader.biCompression = BI_RGB;
    // For depths up to 8 bits, 0 stands for a full table, whose entries are then the zeros of this
    // buffer.
    info->bmiHeader.biClrUsed = static_cast<DWORD>(colors.size());
    std::memcpy(info->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));

    void *sectionBits = nullptr;
    handle_ = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &sectionBits, mapping_, 0);
    if (handle_ == nullptr || sectionBits == nullptr)
        throw std::runtime_error("cannot create a test section");
}

TestSection::~TestSection()
{
    if (handle_ != nullptr)
        DeleteObject(handle_);
    // This view is separate from the section's own, which is why the pixels stay readable after a
    // released handle is deleted.
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
}

HBITMAP TestSection::release()
{
    HBITMAP handle = handle_;
    // Keeps the destructor from deleting a bitmap that now belongs to the caller.
    handle_ = nullptr;
    return handle;
}

std::vector<BYTE> TestSection::Snapshot() const
{
    GdiFlush();
    const BYTE *begin = bits_ptr();
    return std::vector<BYTE>(begin, begin + imageBytes() + kTailBytes);
}

Bgr ReadBgr(const BYTE *pixel)
{
    return {pixel[0], pixel[1], pixel[2]};
}

void WriteBgr(BYTE *pixel, Bgr color)
{
    pixel[0] = color.blue;
    pixel[1] = color.green;
    pixel[2] = color.red;
}

bool IsLiveGdiObject(HGDIOBJ handle)
{
    return handle != nullptr && GetObjectType(handle) != 0;
}

std::vector<RGBQUAD> ColorTableOf(HBITMAP image)
{
    std::vector<RGBQUAD> table(256);
    MemoryDC dc;
    ObjectSelection selection(dc.get(), image);
    // The table is read through the DC, so the section has to be selected first. The call returns
    // the number of entries, and the table is cut to that.
    table.resize(GetDIBColorTable(dc.get(), 0, 256, table.data()));
    return table;
}

bool IsTopDownSection(HBITMAP image)
{
    // Finishes earlier drawing, so that the saved bytes differ later through the inverted pixel
    // alone.
    GdiFlush();
    DIBSECTION section = {};
    GetObjectA(image, sizeof(section), &section);
    // The pixel lies in the first four bytes of the first or the last row.
    BYTE *first = static_cast<BYTE *>(section.dsBm.bmBits);
    // The image needs at least two rows; with one, both pointers meet and the check below fails.
    BYTE *last = first + size_t(section.dsBm.bmWidthBytes) * (section.dsBm.bmHeight - 1);
    BYTE firstBefore[4];
    BYTE lastBefore[4];
    std::memcpy(firstBefore, first, 4);
    std::memcpy(lastBefore, last, 4);
    {
        MemoryDC dc;
        ObjectSelection selection(dc.get(), image);
        EXPECT_TRUE(PatBlt(dc.get(), 0, 0, 1, 1, DSTINVERT));
        // The inversion must reach memory before the rows are compared.
        GdiFlush();
    }
    const bool topDown = std::memcmp(first, firstBefore, 4) != 0;
    EXPECT_NE(topDown, std::memcmp(last, lastBefore, 4) != 0) << "the pixel was drawn in neither end row, or both";
    std::memcpy(first, firstBefore, 4);
    std::memcpy(last, lastBefore, 4);
    return topDown;
}

BITMAPINFOHEADER SectionHeader(HBITMAP image)
{
    DIBSECTION section = {};
    // If the call fails, the header returned is all zeros.
    GetObjectA(image, sizeof(section), &section);
    return section.dsBmih;
}

BitmapObject ZeroRowStandIn(int bitsPerPixel)
{
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, 0, 1, WORD(bitsPerPixel), BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    BitmapObject noRows(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_FALSE(noRows) << "this runtime makes sections of 0 rows: test the filter on one";

    BitmapObject stock(CreateBitmap(8, 0, 1, bitsPerPixel, nullptr));
    BITMAP described = {};
    GetObjectA(stock.get(), sizeof(described), &described);
    EXPECT_EQ(described.bmHeight, 1);
    EXPECT_EQ(described.bmBitsPixel, 1);
    return stock;
}

std::vector<RGBQUAD> GreyRamp(int count)
{
    std::vector<RGBQUAD> table(count);
    // Values are bytes, so a count above 256 starts again from 0.
    for (int k = 0; k < count; ++k)
        table[k] = {static_cast<BYTE>(k), static_cast<BYTE>(k), static_cast<BYTE>(k), 0};
    return table;
}

// A device-independent section for tests, made the way a host makes one, at
// any depth, with every byte (padding included) first set to a sentinel so
// that stray writes and untouched padding show. The section lives in a file
// mapping with a guard tail after its last row, so a write past the image is
// visible too.
#pragma once

#include "win32/gdi_object.h"

#include <windows.h>

#include <cstdint>
#include <vector>

constexpr BYTE kSentinel = 0xAA;

class TestSection {
public:
    // A bottom-up section unless `topDown`; `colors` becomes its colour table.
    TestSection(int width, int height, int bitsPerPixel, const std::vector<RGBQUAD> &colors = {},
                bool topDown = false);
    ~TestSection();
    TestSection(const TestSection &) = delete;
    TestSection &operator=(const TestSection &) = delete;

    HBITMAP handle() const { return handle_; }
    // Hands the handle to someone else (a filter that deletes it); the
    // section then no longer deletes it, but its memory stays readable here.
    HBITMAP release();

    int width() const { return width_; }
    int height() const { return height_; }
    int bitsPerPixel() const { return bits_; }
    size_t stride() const { return stride_; }
    size_t imageBytes() const { return stride_ * height_; }

    // Rows as the filters see them: memory row 0 is the first in memory,
    // picture row 0 the top of the picture.
    BYTE *memoryRow(int row) const { return bits_ptr() + row * stride_; }
    BYTE *pictureRow(int row) const { return memoryRow(topDown_ ? row : height_ - 1 - row); }
    BYTE *pixel(int x, int y) const { return pictureRow(y) + x * bits_ / 8; }

    // Every byte of the image followed by the guard tail.
    std::vector<BYTE> Snapshot() const;
    static constexpr size_t kTailBytes = 64;

private:
    BYTE *bits_ptr() const { return static_cast<BYTE *>(view_); }

    int width_;
    int height_;
    int bits_;
    bool topDown_;
    size_t stride_;
    HANDLE mapping_ = nullptr;
    void *view_ = nullptr;
    HBITMAP handle_ = nullptr;
};

// A 24-bit pixel's bytes in memory order.
struct Bgr {
    BYTE blue, green, red;
    bool operator==(const Bgr &other) const
    {
        return blue == other.blue && green == other.green && red == other.red;
    }
};
Bgr ReadBgr(const BYTE *pixel);
void WriteBgr(BYTE *pixel, Bgr color);

// True while a GDI handle still names an object.
bool IsLiveGdiObject(HGDIOBJ handle);

// The colour table that a section carries.
std::vector<RGBQUAD> ColorTableOf(HBITMAP image);
// Whether the first row in memory is the top of the picture. The section's
// description cannot say (it gives every height positive); where GDI draws
// the top-left pixel does, so this inverts that pixel and puts it back.
bool IsTopDownSection(HBITMAP image);

// The header that a section was made with.
BITMAPINFOHEADER SectionHeader(HBITMAP image);
// What a host can hand over for an image without rows. The runtime makes no
// such image: CreateDIBSection refuses a height of 0 (checked here, so that a
// runtime that did make one would be noticed), and CreateBitmap answers a
// request for 0 rows with its stock 1 x 1 monochrome bitmap, which this gives.
BitmapObject ZeroRowStandIn(int bitsPerPixel);

// The grey ramp 0..count-1 as a colour table.
std::vector<RGBQUAD> GreyRamp(int count);

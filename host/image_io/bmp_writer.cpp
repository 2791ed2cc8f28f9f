/*
 * Lays a BMP out in file order: file header, info header, any separate masks, colour table,
 * pixels, profile. SaveBmp settles the size of each part first, since the offsets in the headers
 * are sums of those sizes, then sends everything through Output. Output stops writing after the
 * first failure, so its result needs checking just once, at the end.
 */
#include "image_io/bmp_writer.h"

#include "image_io/resolution.h"
#include "win32/system_error_text.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t kBmpMagic = 0x4D42; // "BM"
constexpr DWORD kSrgbColorSpace = 0x73524742; // 'sRGB'
constexpr DWORD kEmbeddedProfile = 0x4D424544; // 'MBED'

// Writes in pieces that a ULONG can count, remembering the first failure.
class Output {
public:
    explicit Output(IStream *stream) : stream_(stream) {}
    // After a failure the loop no longer runs, so later calls leave the stream alone and the first
    // result stands. A count of 150 MB goes out as 64, 64 and 22 MB.
    void Write(const void *data, uint64_t count)
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        while (SUCCEEDED(result_) && count != 0) {
            const ULONG chunk = static_cast<ULONG>(std::min<uint64_t>(count, 1u << 26));
            result_ = stream_->Write(bytes, chunk, nullptr);
            bytes += chunk;
            count -= chunk;
        }
    }
    HRESULT result() const { return result_; }

private:
    IStream *stream_;
    HRESULT result_ = S_OK;
};

} // namespace

bool SaveBmp(IStream *stream, const SectionView &view, bool alpha, double dpiX, double dpiY,
             const std::string &profile, std::string &error)
{
    const bool withAlpha = alpha && view.bitsPerPixel == 32;
    const uint32_t headerSize = !profile.empty() ? sizeof(BITMAPV5HEADER)
                                : withAlpha      ? sizeof(BITMAPV4HEADER)
                                                 : sizeof(BITMAPINFOHEADER);
    // The larger headers hold the masks themselves.
    const bool masksInHeader = headerSize > sizeof(BITMAPINFOHEADER);
    // Just the 40-byte header needs its masks after it; they put 12 bytes before the colour table.
    const uint32_t masksSize = view.bitFields && !masksInHeader ? 3 * sizeof(DWORD) : 0;
    const uint32_t tableSize = static_cast<uint32_t>(view.colors.size() * sizeof(RGBQUAD));
    const uint64_t pixelBytes = view.pixelBytes();

    // The V5 header begins as the V4 and the 40-byte ones do: each is
    // written as far as its own size.
    BITMAPV5HEADER header = {};
    header.bV5Size = headerSize;
    header.bV5Width = view.width;
    header.bV5Height = view.height;
    header.bV5Planes = 1;
    header.bV5BitCount = static_cast<WORD>(view.bitsPerPixel);
    // Alpha calls for bit fields even on a plain section, so that the alpha mask set below
    // applies.
    header.bV5Compression = view.bitFields || withAlpha ? BI_BITFIELDS : BI_RGB;
    header.bV5SizeImage = static_cast<DWORD>(pixelBytes);
    header.bV5ClrUsed = static_cast<DWORD>(view.colors.size());
    header.bV5XPelsPerMeter = PixelsPerMetre(dpiX);
    header.bV5YPelsPerMeter = PixelsPerMetre(dpiY);
    if (masksInHeader && (view.bitFields || withAlpha)) {
        header.bV5RedMask = view.bitFields ? view.masks[0] : 0x00FF0000;
        header.bV5GreenMask = view.bitFields ? view.masks[1] : 0x0000FF00;
        header.bV5BlueMask = view.bitFields ? view.masks[2] : 0x000000FF;
    }
    if (withAlpha) {
        header.bV5AlphaMask = 0xFF000000;
        header.bV5CSType = kSrgbColorSpace;
    }
    // The profile follows the pixels; the header gives its place from its
    // own start.
    if (!profile.empty()) {
        // Replaces the sRGB mark set above when the picture has alpha too, so this block must come
        // second.
        header.bV5CSType = kEmbeddedProfile;
        header.bV5Intent = LCS_GM_IMAGES;
        // This is 14 less than the file position: a 24-bit picture of 2 x 2 has two rows of 8
        // bytes, giving 124 + 16 = 140.
        header.bV5ProfileData = static_cast<DWORD>(headerSize + masksSize + tableSize + pixelBytes);
        header.bV5ProfileSize = static_cast<DWORD>(profile.size());
    }
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = kBmpMagic;
    // A full 8-bit table without a profile or masks gives 14 + 40 + 1024 = 1078.
    fileHeader.bfOffBits = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + headerSize + masksSize + tableSize);
    fileHeader.bfSize = static_cast<DWORD>(fileHeader.bfOffBits + pixelBytes + profile.size());

    Output file(stream);
    file.Write(&fileHeader, sizeof(fileHeader));
    file.Write(&header, headerSize);
    file.Write(view.masks, masksSize);
    file.Write(view.colors.data(), tableSize);
    if (!view.topDown) {
        file.Write(view.bits, pixelBytes); // already bottom row first
    } else {
        // The positive height in the header promises the bottom row first, so a top-down section
        // goes out row by row from its last.
        for (int row = view.height - 1; row >= 0; --row)
            file.Write(view.memoryRow(row), view.stride);
    }
    file.Write(profile.data(), profile.size());
    if (FAILED(file.result())) {
        error = ResultText(file.result());
        return false;
    }
    return true;
}

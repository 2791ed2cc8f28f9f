#include "image_io/bmp_writer.h"

#include "image_io/resolution.h"
#include "win32/system_error_text.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t kBmpMagic = 0x4D42; // "BM"
constexpr DWORD kSrgbColorSpace = 0x73524742; // 'sRGB'

// Writes in pieces that a ULONG can count, remembering the first failure.
class Output {
public:
    explicit Output(IStream *stream) : stream_(stream) {}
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

bool SaveBmp(IStream *stream, const SectionView &view, bool alpha, double dpiX, double dpiY, std::string &error)
{
    const bool withAlpha = alpha && view.bitsPerPixel == 32;
    const uint32_t headerSize = withAlpha ? sizeof(BITMAPV4HEADER) : sizeof(BITMAPINFOHEADER);
    const uint32_t masksSize = view.bitFields && !withAlpha ? 3 * sizeof(DWORD) : 0;
    const uint32_t tableSize = static_cast<uint32_t>(view.colors.size() * sizeof(RGBQUAD));
    const uint64_t pixelBytes = view.pixelBytes();

    BITMAPV4HEADER header = {};
    header.bV4Size = headerSize;
    header.bV4Width = view.width;
    header.bV4Height = view.height;
    header.bV4Planes = 1;
    header.bV4BitCount = static_cast<WORD>(view.bitsPerPixel);
    header.bV4V4Compression = view.bitFields || withAlpha ? BI_BITFIELDS : BI_RGB;
    header.bV4SizeImage = static_cast<DWORD>(pixelBytes);
    header.bV4ClrUsed = static_cast<DWORD>(view.colors.size());
    header.bV4XPelsPerMeter = PixelsPerMetre(dpiX);
    header.bV4YPelsPerMeter = PixelsPerMetre(dpiY);
    if (withAlpha) {
        header.bV4RedMask = view.bitFields ? view.masks[0] : 0x00FF0000;
        header.bV4GreenMask = view.bitFields ? view.masks[1] : 0x0000FF00;
        header.bV4BlueMask = view.bitFields ? view.masks[2] : 0x000000FF;
        header.bV4AlphaMask = 0xFF000000;
        header.bV4CSType = kSrgbColorSpace;
    }
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = kBmpMagic;
    fileHeader.bfOffBits = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + headerSize + masksSize + tableSize);
    fileHeader.bfSize = static_cast<DWORD>(fileHeader.bfOffBits + pixelBytes);

    Output file(stream);
    file.Write(&fileHeader, sizeof(fileHeader));
    file.Write(&header, headerSize);
    file.Write(view.masks, masksSize);
    file.Write(view.colors.data(), tableSize);
    if (!view.topDown) {
        file.Write(view.bits, pixelBytes); // already bottom row first
    } else {
        for (int row = view.height - 1; row >= 0; --row)
            file.Write(view.memoryRow(row), view.stride);
    }
    if (FAILED(file.result())) {
        error = ResultText(file.result());
        return false;
    }
    return true;
}

#include "codec_writer.h"

#include "declared_size.h"
#include "imaging_factory.h"
#include "bgr_rows.h"
#include "metadata_writer.h"
#include "system_error_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The pixel format written, and whether rows go out as they stand in the
// section or converted to 24-bit colour first.
struct FramePlan {
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    bool asStored = false;
    bool paletted = false;
};

FramePlan PlanFor(const SectionView &view, bool alpha)
{
    FramePlan plan;
    if (view.bitsPerPixel <= 8) {
        plan.format = view.bitsPerPixel == 1   ? GUID_WICPixelFormat1bppIndexed
                      : view.bitsPerPixel == 4 ? GUID_WICPixelFormat4bppIndexed
                                               : GUID_WICPixelFormat8bppIndexed;
        plan.asStored = true;
        plan.paletted = true;
    } else if (view.bitsPerPixel == 24) {
        plan.asStored = true;
    } else if (view.bitsPerPixel == 32 && alpha && !view.bitFields) {
        plan.format = GUID_WICPixelFormat32bppBGRA;
        plan.asStored = true;
    }
    return plan;
}

HRESULT SetPalette(IWICImagingFactory *factory, IWICBitmapFrameEncode *frame, const SectionView &view,
                   const std::vector<BYTE> &alpha)
{
    std::vector<WICColor> colors;
    for (size_t i = 0; i < view.colors.size(); ++i) {
        const RGBQUAD &c = view.colors[i];
        const DWORD opacity = i < alpha.size() ? alpha[i] : 0xFF;
        colors.push_back(opacity << 24 | (DWORD(c.rgbRed) << 16) | (DWORD(c.rgbGreen) << 8) | c.rgbBlue);
    }
    ComPtr<IWICPalette> palette;
    HRESULT result = factory->CreatePalette(palette.put());
    if (SUCCEEDED(result))
        result = palette->InitializeCustom(colors.data(), static_cast<UINT>(colors.size()));
    return SUCCEEDED(result) ? frame->SetPalette(palette.get()) : result;
}

// Rows go out top first, a band of them at a time, copied from the section
// (or converted to 24-bit colour) into one band's buffer. This runtime's
// TIFF encoder keeps the whole frame until it is committed; given the rows
// one by one it grows that copy a row at a time and ends up holding a second
// one besides (8192 x 8192: 3 times the picture, against 2 in bands of a
// megabyte).
const size_t kBandBytes = size_t(1) << 20;

HRESULT WriteRows(IWICBitmapFrameEncode *frame, const SectionView &view, const FramePlan &plan)
{
    const size_t rowBytes = plan.asStored ? view.stride : static_cast<size_t>(view.width) * 3;
    const int bandRows = static_cast<int>(std::max<size_t>(1, std::min<size_t>(kBandBytes / rowBytes, view.height)));
    std::vector<BYTE> band(rowBytes * bandRows);
    for (int top = 0; top < view.height; top += bandRows) {
        const int rows = std::min(bandRows, view.height - top);
        for (int y = 0; y < rows; ++y) {
            BYTE *into = band.data() + rowBytes * y;
            if (plan.asStored)
                std::memcpy(into, view.pictureRow(top + y), rowBytes);
            else
                ToBgrRow(view, top + y, into);
        }
        const HRESULT result = frame->WritePixels(static_cast<UINT>(rows), static_cast<UINT>(rowBytes),
                                                  static_cast<UINT>(rowBytes * rows), band.data());
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

HRESULT Encode(IWICImagingFactory *factory, IStream *stream, const SectionView &view, const SaveOptions &saving,
               const FramePlan &plan, const std::string &output, std::vector<std::string> &notes)
{
    double dpiX = 0;
    double dpiY = 0;
    ResolutionToWrite(saving, dpiX, dpiY);
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    // The system's own encoder, made by its class: the factory's
    // CreateEncoder reads through every encoder in the registry to find one,
    // for every file (a dozen requests to Wine's server each time, which a
    // batch's workers share).
    HRESULT result = CoCreateInstance(CLSID_WICTiffEncoder, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapEncoder,
                                      reinterpret_cast<void **>(encoder.put()));
    if (SUCCEEDED(result))
        result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(result))
        result = encoder->CreateNewFrame(frame.put(), options.put());
    if (SUCCEEDED(result))
        result = frame->Initialize(options.get());
    if (SUCCEEDED(result))
        result = frame->SetSize(static_cast<UINT>(view.width), static_cast<UINT>(view.height));
    if (SUCCEEDED(result) && dpiX > 0 && dpiY > 0) // none: the output has none either
        result = frame->SetResolution(dpiX, dpiY);
    WICPixelFormatGUID granted = plan.format;
    if (SUCCEEDED(result))
        result = frame->SetPixelFormat(&granted);
    if (SUCCEEDED(result) && granted != plan.format)
        result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT; // the codec would reinterpret our rows
    if (SUCCEEDED(result) && plan.paletted)
        result = SetPalette(factory, frame.get(), view, PaletteAlphaToWrite(view, saving));
    if (SUCCEEDED(result))
        WriteMetadata(factory, frame.get(), GUID_ContainerFormatTiff, saving, output, notes);
    if (SUCCEEDED(result))
        result = WriteRows(frame.get(), view, plan);
    if (SUCCEEDED(result))
        result = frame->Commit();
    if (SUCCEEDED(result))
        result = encoder->Commit();
    return result;
}

// This runtime's TIFF encoder keeps the whole frame in one buffer, and
// where that buffer cannot be had (20000 x 20000 at 24 bits) it writes a
// file of 180 bytes with no pixels and reports success: a file shorter than
// its pixels can be packed into is a failure.
bool HoldsWrittenPixels(IStream *stream, const SectionView &view, const FramePlan &plan, std::string &error)
{
    const unsigned bits = plan.paletted ? view.bitsPerPixel : plan.format == GUID_WICPixelFormat32bppBGRA ? 32 : 24;
    STATSTG stat = {};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
        double(stat.cbSize.QuadPart) >= LeastFileBytes(ImageFormat::Tiff, view.width, view.height, bits))
        return true;
    error = "the codec wrote " + std::to_string(stat.cbSize.QuadPart) + " bytes, too few for " +
            std::to_string(view.width) + " x " + std::to_string(view.height) +
            " pixels, and reported no failure (its memory ran out)";
    return false;
}

} // namespace

bool SaveWithCodec(IStream *stream, const SectionView &view, const SaveOptions &options,
                   const std::string &output, std::string &error, std::vector<std::string> &notes)
{
    IWICImagingFactory *factory = ImagingFactory(error);
    if (factory == nullptr)
        return false;
    const FramePlan plan = PlanFor(view, options.alpha);
    const HRESULT result = Encode(factory, stream, view, options, plan, output, notes);
    if (FAILED(result)) {
        error = "the codec failed (" + ResultText(result) + ")";
        return false;
    }
    return HoldsWrittenPixels(stream, view, plan, error);
}

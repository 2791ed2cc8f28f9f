#include "codec_reader.h"

#include "imaging_factory.h"
#include "section_view.h"
#include "wide_text.h"

#include <cstring>
#include <vector>

namespace {

const DWORD kMasks565[3] = {0xF800, 0x07E0, 0x001F};

// How a decoded pixel format goes into a section.
struct SectionPlan {
    int bits = 24;
    WICPixelFormatGUID copyFormat = GUID_WICPixelFormat24bppBGR; // what CopyPixels delivers
    const DWORD *masks = nullptr;
    bool paletted = false;
    bool grey = false;       // 8-bit grey: a paletted section with the grey ramp
    bool widenTwoBit = false; // 2-bit indexes, delivered as such, widened to 4 bits
    bool alpha = false;
};

bool SupportsTransparency(IWICImagingFactory *factory, const WICPixelFormatGUID &format)
{
    ComPtr<IWICComponentInfo> info;
    ComPtr<IWICPixelFormatInfo2> formatInfo;
    BOOL transparent = FALSE;
    if (SUCCEEDED(factory->CreateComponentInfo(format, info.put())) &&
        SUCCEEDED(info->QueryInterface(IID_IWICPixelFormatInfo2, reinterpret_cast<void **>(formatInfo.put()))))
        formatInfo->SupportsTransparency(&transparent);
    return transparent != FALSE;
}

SectionPlan PlanFor(IWICImagingFactory *factory, const WICPixelFormatGUID &format)
{
    SectionPlan plan;
    plan.copyFormat = format;
    if (format == GUID_WICPixelFormat1bppIndexed || format == GUID_WICPixelFormat4bppIndexed ||
        format == GUID_WICPixelFormat8bppIndexed) {
        plan.bits = format == GUID_WICPixelFormat1bppIndexed ? 1 : format == GUID_WICPixelFormat4bppIndexed ? 4 : 8;
        plan.paletted = true;
    } else if (format == GUID_WICPixelFormat2bppIndexed) {
        plan.bits = 4;
        plan.paletted = true;
        plan.widenTwoBit = true;
    } else if (format == GUID_WICPixelFormat8bppGray) {
        plan.bits = 8;
        plan.grey = true;
    } else if (format == GUID_WICPixelFormat16bppBGR565) {
        plan.bits = 16;
        plan.masks = kMasks565;
    } else if (format == GUID_WICPixelFormat16bppBGR555) {
        plan.bits = 16;
    } else if (format == GUID_WICPixelFormat24bppBGR) {
        plan.bits = 24;
    } else if (format == GUID_WICPixelFormat32bppBGR) {
        plan.bits = 32;
    } else if (format == GUID_WICPixelFormat32bppBGRA || SupportsTransparency(factory, format)) {
        plan.bits = 32;
        plan.alpha = true;
        plan.copyFormat = GUID_WICPixelFormat32bppBGRA;
    } else {
        plan.copyFormat = GUID_WICPixelFormat24bppBGR;
    }
    return plan;
}

// The source in the format the plan copies; a converter works row by row
// as pixels are asked for, so it holds no copy of the picture.
bool ConvertedSource(IWICImagingFactory *factory, IWICBitmapSource *frame, const WICPixelFormatGUID &from,
                     const SectionPlan &plan, ComPtr<IWICBitmapSource> &source, std::string &error)
{
    if (from == plan.copyFormat) {
        frame->AddRef();
        *source.put() = frame;
        return true;
    }
    ComPtr<IWICFormatConverter> converter;
    HRESULT result = factory->CreateFormatConverter(converter.put());
    if (SUCCEEDED(result))
        result = converter->Initialize(frame, plan.copyFormat, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    if (FAILED(result)) {
        error = "cannot convert its pixels (" + DescribeResult(result) + ")";
        return false;
    }
    converter->QueryInterface(IID_IWICBitmapSource, reinterpret_cast<void **>(source.put()));
    return true;
}

std::vector<RGBQUAD> ColorsOf(IWICImagingFactory *factory, IWICBitmapFrameDecode *frame, const SectionPlan &plan)
{
    std::vector<RGBQUAD> colors;
    if (plan.grey) {
        for (int i = 0; i < 256; ++i)
            colors.push_back({BYTE(i), BYTE(i), BYTE(i), 0});
        return colors;
    }
    ComPtr<IWICPalette> palette;
    UINT count = 0;
    if (!plan.paletted || FAILED(factory->CreatePalette(palette.put())) || FAILED(frame->CopyPalette(palette.get())) ||
        FAILED(palette->GetColorCount(&count)))
        return colors;
    std::vector<WICColor> entries(count);
    palette->GetColors(count, entries.data(), &count);
    for (UINT i = 0; i < count && i < (1u << plan.bits); ++i)
        colors.push_back({BYTE(entries[i]), BYTE(entries[i] >> 8), BYTE(entries[i] >> 16), 0});
    return colors;
}

// Codecs deliver rows top first; the section keeps them bottom first. The
// pixels are copied into the section as they come and the rows put in
// order in place.
HRESULT CopyIntoSection(IWICBitmapSource *source, const SectionPlan &plan, const SectionView &view)
{
    if (plan.widenTwoBit) {
        std::vector<BYTE> packed((view.width + 3) / 4);
        for (int y = 0; y < view.height; ++y) {
            const WICRect row = {0, y, view.width, 1};
            const HRESULT result = source->CopyPixels(&row, static_cast<UINT>(packed.size()),
                                                      static_cast<UINT>(packed.size()), packed.data());
            if (FAILED(result))
                return result;
            BYTE *target = view.pictureRow(y);
            for (int x = 0; x < view.width; ++x) {
                const unsigned index = (packed[x / 4] >> (6 - 2 * (x % 4))) & 3;
                target[x / 2] = static_cast<BYTE>(x % 2 == 0 ? index << 4 : target[x / 2] | index);
            }
        }
        return S_OK;
    }
    const HRESULT result =
        source->CopyPixels(nullptr, static_cast<UINT>(view.stride), static_cast<UINT>(view.pixelBytes()), view.bits);
    if (FAILED(result))
        return result;
    ReverseRows(view);
    return S_OK;
}

} // namespace

bool LoadWithCodec(const std::string &path, LoadedImage &loaded, std::string &error)
{
    IWICImagingFactory *factory = ImagingFactory(error);
    if (factory == nullptr)
        return false;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    const std::wstring name = WideText(path);
    HRESULT result = factory->CreateDecoderFromFilename(name.c_str(), nullptr, GENERIC_READ,
                                                        WICDecodeMetadataCacheOnDemand, decoder.put());
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, frame.put());
    if (FAILED(result)) {
        error = "'" + path + "' is not an image kelhost can read (BMP, PNG, JPEG, TIFF or GIF)";
        return false;
    }
    UINT width = 0;
    UINT height = 0;
    WICPixelFormatGUID format = {};
    frame->GetSize(&width, &height);
    frame->GetPixelFormat(&format);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        error = "'" + path + "': width and height must be 1 to 65536 pixels";
        return false;
    }
    const SectionPlan plan = PlanFor(factory, format);
    ComPtr<IWICBitmapSource> source;
    if (!ConvertedSource(factory, frame.get(), format, plan, source, error)) {
        error = "'" + path + "': " + error;
        return false;
    }
    std::vector<RGBQUAD> colors = ColorsOf(factory, frame.get(), plan);
    if ((plan.paletted || plan.grey) && colors.empty()) {
        error = "'" + path + "' has no palette for its colour indexes";
        return false;
    }
    BitmapObject image = CreateSection(static_cast<int>(width), static_cast<int>(height), plan.bits, plan.masks,
                                       colors.data(), static_cast<unsigned>(colors.size()), error);
    SectionView view;
    if (!image || !ViewSection(image.get(), view))
        return false;
    result = CopyIntoSection(source.get(), plan, view);
    if (FAILED(result)) {
        error = "cannot decode the pixels of '" + path + "' (" + DescribeResult(result) + ")";
        return false;
    }
    return TakeImage(std::move(image), colors, plan.alpha, path, loaded, error);
}

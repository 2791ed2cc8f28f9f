#include "codec_reader.h"

#include "declared_size.h"
#include "imaging_factory.h"
#include "section_view.h"
#include "spilled_rows.h"

#include <wincodecsdk.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

const DWORD kMasks565[3] = {0xF800, 0x07E0, 0x001F};

// How a decoded pixel format goes into a section.
struct SectionPlan {
    int bits = 24;
    WICPixelFormatGUID copyFormat = GUID_WICPixelFormat24bppBGR; // what CopyPixels delivers
    const DWORD *masks = nullptr;
    bool paletted = false;
    unsigned greyLevels = 0;  // grey: a paletted section with this many evenly spaced greys
    bool widenTwoBit = false; // 2-bit values, delivered as such, widened to 4 bits
    bool narrowGrey = false;  // 16-bit grey, delivered as such, narrowed to its high byte
    bool alpha = false;
};

bool IsGrey(const WICPixelFormatGUID &format, int &bits, unsigned &levels)
{
    const struct {
        const GUID *format;
        int bits;
        unsigned levels;
    } greys[] = {
        {&GUID_WICPixelFormatBlackWhite, 1, 2},
        {&GUID_WICPixelFormat2bppGray, 4, 4},
        {&GUID_WICPixelFormat4bppGray, 4, 16},
        {&GUID_WICPixelFormat8bppGray, 8, 256},
    };
    for (const auto &grey : greys)
        if (format == *grey.format) {
            bits = grey.bits;
            levels = grey.levels;
            return true;
        }
    return false;
}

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
    } else if (IsGrey(format, plan.bits, plan.greyLevels)) {
        plan.widenTwoBit = format == GUID_WICPixelFormat2bppGray;
    } else if (format == GUID_WICPixelFormat16bppGray) {
        // Not through the converter: this runtime's takes 16-bit grey for
        // linear light and brightens it, though PNG and TIFF keep it on the
        // same curve as 8-bit grey, whose value is the high byte.
        plan.bits = 8;
        plan.greyLevels = 256;
        plan.narrowGrey = true;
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

HRESULT Convert(IWICImagingFactory *factory, IWICBitmapSource *from, const WICPixelFormatGUID &to,
                ComPtr<IWICBitmapSource> &converted)
{
    ComPtr<IWICFormatConverter> converter;
    HRESULT result = factory->CreateFormatConverter(converter.put());
    if (SUCCEEDED(result))
        result = converter->Initialize(from, to, WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(result))
        result = converter->QueryInterface(IID_IWICBitmapSource, reinterpret_cast<void **>(converted.put()));
    return result;
}

// Formats at 8 bits a channel, which every converter takes straight to the
// kinds a section holds.
bool IsEightBitsAChannel(const WICPixelFormatGUID &format)
{
    return format == GUID_WICPixelFormat24bppBGR || format == GUID_WICPixelFormat24bppRGB ||
           format == GUID_WICPixelFormat32bppBGR || format == GUID_WICPixelFormat32bppBGRA ||
           format == GUID_WICPixelFormat32bppRGBA || format == GUID_WICPixelFormat32bppPBGRA ||
           format == GUID_WICPixelFormat8bppGray;
}

// The source in the format the plan copies; a converter works row by row
// as pixels are asked for, so it holds no copy of the picture. Every
// converter reaches 32-bit BGRA from any format, but not all reach the
// narrower kinds directly (this runtime's takes neither 16 bits a channel
// nor CMYK straight to 24 bits, though it accepts the request): those go
// through 32-bit BGRA first, which loses nothing that 8 bits a channel keep.
bool ConvertedSource(IWICImagingFactory *factory, IWICBitmapSource *frame, const WICPixelFormatGUID &from,
                     const SectionPlan &plan, ComPtr<IWICBitmapSource> &source, std::string &error)
{
    if (from == plan.copyFormat) {
        frame->AddRef();
        *source.put() = frame;
        return true;
    }
    ComPtr<IWICBitmapSource> wide;
    IWICBitmapSource *start = frame;
    HRESULT result = S_OK;
    if (!IsEightBitsAChannel(from) && plan.copyFormat != GUID_WICPixelFormat32bppBGRA) {
        result = Convert(factory, frame, GUID_WICPixelFormat32bppBGRA, wide);
        start = wide.get();
    }
    if (SUCCEEDED(result))
        result = Convert(factory, start, plan.copyFormat, source);
    if (FAILED(result)) {
        error = "cannot convert its pixels (" + DescribeResult(result) + ")";
        return false;
    }
    return true;
}

// The palette's colours; an entry's opacity goes to `alpha` (which stays
// empty when every entry is opaque), since a section's colour table has
// none.
std::vector<RGBQUAD> ColorsOf(IWICImagingFactory *factory, IWICBitmapFrameDecode *frame, const SectionPlan &plan,
                              std::vector<BYTE> &alpha)
{
    std::vector<RGBQUAD> colors;
    if (plan.greyLevels != 0) {
        for (unsigned i = 0; i < plan.greyLevels; ++i) {
            const BYTE level = static_cast<BYTE>(i * 255 / (plan.greyLevels - 1));
            colors.push_back({level, level, level, 0});
        }
        return colors;
    }
    ComPtr<IWICPalette> palette;
    UINT count = 0;
    if (!plan.paletted || FAILED(factory->CreatePalette(palette.put())) || FAILED(frame->CopyPalette(palette.get())) ||
        FAILED(palette->GetColorCount(&count)))
        return colors;
    std::vector<WICColor> entries(count);
    palette->GetColors(count, entries.data(), &count);
    bool transparent = false;
    for (UINT i = 0; i < count && i < (1u << plan.bits); ++i) {
        colors.push_back({BYTE(entries[i]), BYTE(entries[i] >> 8), BYTE(entries[i] >> 16), 0});
        alpha.push_back(BYTE(entries[i] >> 24));
        transparent = transparent || alpha.back() != 0xFF;
    }
    if (!transparent)
        alpha.clear();
    return colors;
}

// A row delivered as 2-bit values or 16-bit grey, into the section's 4 or
// 8 bits.
void ReshapeRow(const SectionPlan &plan, const std::vector<BYTE> &delivered, int width, BYTE *target)
{
    for (int x = 0; x < width; ++x) {
        if (plan.narrowGrey) {
            target[x] = delivered[2 * x + 1]; // samples are little-endian
            continue;
        }
        const unsigned index = (delivered[x / 4] >> (6 - 2 * (x % 4))) & 3;
        target[x / 2] = static_cast<BYTE>(x % 2 == 0 ? index << 4 : target[x / 2] | index);
    }
}

// Puts row `y` of the picture, as the codec delivers it, at `into`.
using RowSource = std::function<HRESULT(int y, BYTE *into)>;

size_t DeliveredRowBytes(const SectionPlan &plan, int width)
{
    if (plan.widenTwoBit)
        return (static_cast<size_t>(width) + 3) / 4;
    if (plan.narrowGrey)
        return static_cast<size_t>(width) * 2;
    return static_cast<size_t>(RowStride(width, plan.bits));
}

// Codecs deliver rows top first; the section keeps them bottom first. Each
// row is asked for on its own and copied straight to its place, so that no
// pass puts them in order afterwards, and a format converter, which holds
// what its source delivers for the rows asked for, holds one row.
HRESULT CopyIntoSection(const RowSource &rows, const SectionPlan &plan, const SectionView &view)
{
    const bool reshaped = plan.widenTwoBit || plan.narrowGrey;
    std::vector<BYTE> delivered(reshaped ? DeliveredRowBytes(plan, view.width) : 0);
    for (int y = 0; y < view.height; ++y) {
        BYTE *target = view.pictureRow(y);
        const HRESULT result = rows(y, reshaped ? delivered.data() : target);
        if (FAILED(result))
            return result;
        if (reshaped)
            ReshapeRow(plan, delivered, view.width, target);
    }
    return S_OK;
}

// The codec's rows into a temporary file: S_OK, the codec's failure, or
// E_FAIL with `fileError` set when the file cannot take them.
HRESULT SpillRows(const RowSource &rows, int height, size_t rowBytes, SpilledRows &spilled, std::string &fileError)
{
    if (!spilled.Create(rowBytes, fileError))
        return E_FAIL;
    std::vector<BYTE> row(rowBytes);
    for (int y = 0; y < height; ++y) {
        const HRESULT result = rows(y, row.data());
        if (FAILED(result))
            return result;
        if (!spilled.Append(row.data(), fileError))
            return E_FAIL;
    }
    return S_OK;
}

std::vector<std::string> ProfilesOf(IWICImagingFactory *factory, IWICBitmapFrameDecode *frame)
{
    std::vector<std::string> profiles;
    UINT count = 0;
    if (FAILED(frame->GetColorContexts(0, nullptr, &count)) || count == 0)
        return profiles;
    std::vector<ComPtr<IWICColorContext>> owned(count);
    std::vector<IWICColorContext *> contexts;
    for (ComPtr<IWICColorContext> &context : owned) {
        if (FAILED(factory->CreateColorContext(context.put())))
            return profiles;
        contexts.push_back(context.get());
    }
    if (FAILED(frame->GetColorContexts(count, contexts.data(), &count)))
        return profiles;
    for (UINT i = 0; i < count; ++i) {
        WICColorContextType type = WICColorContextUninitialized;
        UINT size = 0;
        if (FAILED(contexts[i]->GetType(&type)) || type != WICColorContextProfile ||
            FAILED(contexts[i]->GetProfileBytes(0, nullptr, &size)) || size == 0)
            continue;
        std::string bytes(size, '\0');
        if (SUCCEEDED(contexts[i]->GetProfileBytes(size, reinterpret_cast<BYTE *>(&bytes[0]), &size)))
            profiles.push_back(bytes);
    }
    return profiles;
}

unsigned MetadataBlocksOf(IWICBitmapFrameDecode *frame)
{
    ComPtr<IWICMetadataBlockReader> blocks;
    UINT count = 0;
    if (SUCCEEDED(frame->QueryInterface(__uuidof(IWICMetadataBlockReader), reinterpret_cast<void **>(blocks.put()))))
        blocks->GetCount(&count);
    return count;
}

// Where each container keeps the EXIF orientation tag (274), as the
// codecs' query readers name it. Only the file's own container is asked:
// every query of a path the container lacks makes the codec look through
// all of its metadata again (up to 60 ms of a PNG with text chunks here).
const wchar_t *OrientationQueryOf(const GUID &container)
{
    if (container == GUID_ContainerFormatJpeg)
        return L"/app1/ifd/{ushort=274}";
    if (container == GUID_ContainerFormatTiff)
        return L"/ifd/{ushort=274}";
    if (container == GUID_ContainerFormatPng)
        return L"/eXIf/ifd/{ushort=274}"; // where the codec reads its EXIF chunk
    return nullptr;
}

int OrientationOf(IWICBitmapFrameDecode *frame, const GUID &container)
{
    const wchar_t *name = OrientationQueryOf(container);
    ComPtr<IWICMetadataQueryReader> query;
    if (name == nullptr || FAILED(frame->GetMetadataQueryReader(query.put())))
        return 0;
    PROPVARIANT value;
    PropVariantInit(&value);
    const bool found = SUCCEEDED(query->GetMetadataByName(name, &value)) && value.vt == VT_UI2 &&
                       value.uiVal >= 1 && value.uiVal <= 8;
    const int orientation = found ? value.uiVal : 0;
    PropVariantClear(&value);
    return orientation;
}

ImageMetadata MetadataOf(IWICImagingFactory *factory, IWICBitmapDecoder *decoder, IWICBitmapFrameDecode *frame)
{
    ImageMetadata metadata;
    decoder->GetContainerFormat(&metadata.container);
    if (FAILED(frame->GetResolution(&metadata.dpiX, &metadata.dpiY)))
        metadata.dpiX = metadata.dpiY = 0;
    metadata.profiles = ProfilesOf(factory, frame);
    metadata.metadataBlocks = MetadataBlocksOf(frame);
    metadata.orientation = OrientationOf(frame, metadata.container);
    return metadata;
}

// The codec knew the file and failed on its pixels.
std::string DecodeFailure(const ImageSource &source, HRESULT result)
{
    return "cannot decode the pixels of '" + source.name() + "': the file is damaged or truncated (" +
           DescribeResult(result) + ")";
}

// No codec knows the file, or one knows it and could not read it.
std::string WhyNotDecoded(const ImageSource &source, HRESULT result)
{
    const std::string &path = source.name();
    if (result == WINCODEC_ERR_COMPONENTNOTFOUND)
        return "'" + path + "' is not an image kelhost can read (" + ReadFormatNames() + ")";
    return "'" + path + "' cannot be read: the file is damaged or truncated (" + DescribeResult(result) + ")";
}

} // namespace

bool LoadWithCodec(const ImageSource &input, LoadedImage &loaded, std::string &error)
{
    IWICImagingFactory *factory = ImagingFactory(error);
    if (factory == nullptr || !HoldsDeclaredPixels(input, error))
        return false;
    const std::string &path = input.name();
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    HRESULT result = input.CreateDecoder(factory, WICDecodeMetadataCacheOnDemand, decoder.put());
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, frame.put());
    if (FAILED(result)) {
        error = WhyNotDecoded(input, result);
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
    ImageMetadata metadata = MetadataOf(factory, decoder.get(), frame.get());
    if (metadata.metadataBlocks != 0)
        metadata.blockSource = input.bytes();
    std::vector<RGBQUAD> colors = ColorsOf(factory, frame.get(), plan, metadata.paletteAlpha);
    if (!metadata.paletteAlpha.empty())
        metadata.paletteColors = colors;
    if ((plan.paletted || plan.greyLevels != 0) && colors.empty()) {
        error = "'" + path + "' has no palette for its colour indexes";
        return false;
    }
    const auto makeSection = [&] {
        return CreateSection(static_cast<int>(width), static_cast<int>(height), plan.bits, plan.masks, colors.data(),
                             static_cast<unsigned>(colors.size()), error);
    };
    const size_t rowBytes = DeliveredRowBytes(plan, static_cast<int>(width));
    RowSource rows = [&source, width, rowBytes](int y, BYTE *into) {
        const WICRect row = {0, y, static_cast<INT>(width), 1};
        return source->CopyPixels(&row, static_cast<UINT>(rowBytes), static_cast<UINT>(rowBytes), into);
    };
    BitmapObject image = makeSection();
    SpilledRows spilled;
    if (!image) {
        // This runtime's PNG, JPEG and GIF decoders hold the whole decoded
        // frame from the moment the file is opened. Where the section does
        // not fit beside it (20000 x 20000 at 24 bits, in 32-bit address
        // space), the rows wait in a temporary file while the codec is let
        // go, and the section takes the memory the codec held.
        std::string fileError;
        result = SpillRows(rows, static_cast<int>(height), rowBytes, spilled, fileError);
        if (!fileError.empty()) {
            error += " beside the codec's own copy, and " + fileError;
            return false;
        }
        if (FAILED(result)) {
            error = DecodeFailure(input, result);
            return false;
        }
        source.reset();
        frame.reset();
        decoder.reset();
        rows = [&spilled](int y, BYTE *into) { return spilled.Row(y, into); };
        image = makeSection();
    }
    SectionView view;
    if (!image || !ViewSection(image.get(), view))
        return false;
    result = CopyIntoSection(rows, plan, view);
    if (FAILED(result)) {
        error = DecodeFailure(input, result);
        return false;
    }
    if (!TakeImage(std::move(image), colors, plan.alpha, path, loaded, error))
        return false;
    loaded.metadata = std::move(metadata);
    return true;
}

#include "metadata_writer.h"

#include "com_ptr.h"
#include "format_table.h"
#include "metadata_blocks.h"
#include "image_source.h"
#include "system_error_text.h"

#include <wincodecsdk.h>

#include <cmath>

namespace {

std::string Quoted(const std::string &path)
{
    return "'" + path + "'";
}

// Whether the section's colour table (every entry its depth has) still
// starts with the input's palette.
bool StartsWithPalette(const std::vector<RGBQUAD> &table, const std::vector<RGBQUAD> &palette)
{
    if (table.size() < palette.size())
        return false;
    for (size_t i = 0; i < palette.size(); ++i)
        if (table[i].rgbRed != palette[i].rgbRed || table[i].rgbGreen != palette[i].rgbGreen ||
            table[i].rgbBlue != palette[i].rgbBlue)
            return false;
    return true;
}

bool KeepsPaletteAlpha(const SectionView &view, const SaveOptions &options)
{
    return !options.metadata.paletteAlpha.empty() && view.bitsPerPixel <= 8 &&
           StartsWithPalette(view.colors, options.metadata.paletteColors);
}

void WriteProfiles(IWICImagingFactory *factory, IWICBitmapFrameEncode *frame, const SaveOptions &options,
                   const std::string &output, std::vector<std::string> &notes)
{
    const std::vector<std::string> &profiles = options.metadata.profiles;
    if (profiles.empty())
        return;
    std::vector<ComPtr<IWICColorContext>> owned(profiles.size());
    std::vector<IWICColorContext *> contexts;
    HRESULT result = S_OK;
    for (size_t i = 0; i < profiles.size() && SUCCEEDED(result); ++i) {
        result = factory->CreateColorContext(owned[i].put());
        if (SUCCEEDED(result))
            result = owned[i]->InitializeFromMemory(reinterpret_cast<const BYTE *>(profiles[i].data()),
                                                    static_cast<UINT>(profiles[i].size()));
        contexts.push_back(owned[i].get());
    }
    if (SUCCEEDED(result))
        result = frame->SetColorContexts(static_cast<UINT>(contexts.size()), contexts.data());
    if (FAILED(result))
        notes.push_back(Quoted(output) + " keeps no colour profile: this system's " + FormatName(options.format) +
                        " codec cannot write one (" + ResultText(result) + ")");
}

// A picture turned upright says so in its copied EXIF: orientation 1.
HRESULT SayUpright(IWICBitmapFrameEncode *frame, const GUID &container)
{
    // Only a TIFF's blocks are copied by the system's codec.
    const wchar_t *name = container == GUID_ContainerFormatTiff ? L"/ifd/{ushort=274}" : nullptr;
    ComPtr<IWICMetadataQueryWriter> query;
    HRESULT result = name != nullptr ? frame->GetMetadataQueryWriter(query.put()) : S_OK;
    if (name != nullptr && SUCCEEDED(result)) {
        PROPVARIANT upright;
        PropVariantInit(&upright);
        upright.vt = VT_UI2;
        upright.uiVal = 1;
        result = query->SetMetadataByName(name, &upright);
        if (result == WINCODEC_ERR_PROPERTYNOTFOUND)
            result = S_OK; // the blocks hold no orientation to change
    }
    return result;
}

// The input's metadata blocks, copied whole by the codec itself; only an
// output of the input's own format can take them so. The input is opened
// again for them only when the output's codec can take them: its decoder
// reads the whole picture again (a PNG of 1920 x 1080, 45 ms here).
void WriteBlocks(IWICImagingFactory *factory, IWICBitmapFrameEncode *frame, const GUID &container,
                 const SaveOptions &options, const std::string &output, std::vector<std::string> &notes)
{
    const unsigned count = options.metadata.metadataBlocks;
    if (count == 0 || options.metadata.container != container)
        return; // kept only in an output of the input's own format: see NoteBlocksNotCopied
    const std::string what = Quoted(output) + " keeps none of the input's " + std::to_string(count) +
                             " metadata blocks (EXIF, XMP, IPTC and the like): ";
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> source;
    ComPtr<IWICMetadataBlockReader> reader;
    ComPtr<IWICMetadataBlockWriter> writer;
    // A block writer that cannot name its own format takes no blocks either
    // (this Wine's answers every call with E_NOTIMPL).
    GUID writes = {};
    const std::shared_ptr<const std::vector<BYTE>> &inMemory = options.metadata.blockSource;
    HRESULT result =
        frame->QueryInterface(__uuidof(IWICMetadataBlockWriter), reinterpret_cast<void **>(writer.put()));
    if (SUCCEEDED(result))
        result = writer->GetContainerFormat(&writes);
    if (SUCCEEDED(result))
        result = inMemory ? CreateDecoderInMemory(factory, *inMemory, WICDecodeMetadataCacheOnLoad, decoder.put())
                          : ImageSource(options.metadataSource)
                                .CreateDecoder(factory, WICDecodeMetadataCacheOnLoad, decoder.put());
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, source.put());
    if (SUCCEEDED(result))
        result = source->QueryInterface(__uuidof(IWICMetadataBlockReader), reinterpret_cast<void **>(reader.put()));
    if (SUCCEEDED(result))
        result = writer->InitializeFromBlockReader(reader.get());
    if (FAILED(result)) {
        notes.push_back(what + "this system's " + FormatName(options.format) + " codec cannot write them (" +
                        ResultText(result) + ")");
        return;
    }
    if (options.metadata.turnedUpright && FAILED(result = SayUpright(frame, container)))
        notes.push_back(Quoted(output) + " still gives the input's orientation, though its pixels were turned "
                                         "upright: this system's codec cannot change it (" + ResultText(result) + ")");
}

} // namespace

void ResolutionToWrite(const SaveOptions &options, double &dpiX, double &dpiY)
{
    const bool known = !options.strip && options.metadata.dpiX > 0 && options.metadata.dpiY > 0;
    const bool whole = Holds(options.format, kHoldsWholeDpi);
    dpiX = !known ? 0 : whole ? std::round(options.metadata.dpiX) : options.metadata.dpiX;
    dpiY = !known ? 0 : whole ? std::round(options.metadata.dpiY) : options.metadata.dpiY;
}

std::vector<BYTE> PaletteAlphaToWrite(const SectionView &view, const SaveOptions &options)
{
    if (!Holds(options.format, kHoldsPaletteAlpha) || !KeepsPaletteAlpha(view, options))
        return {};
    return options.metadata.paletteAlpha;
}

void WriteMetadata(IWICImagingFactory *factory, IWICBitmapFrameEncode *frame, const GUID &container,
                   const SaveOptions &options, const std::string &output, std::vector<std::string> &notes)
{
    if (options.strip)
        return;
    WriteProfiles(factory, frame, options, output, notes);
    WriteBlocks(factory, frame, container, options, output, notes);
    NoteBlocksNotCopied(options, output, notes);
}

void NoteWhatIsNotKept(const SectionView &view, const SaveOptions &options, const std::string &output,
                       std::vector<std::string> &notes)
{
    const char *format = FormatName(options.format);
    if (!Holds(options.format, kHoldsPaletteAlpha) && KeepsPaletteAlpha(view, options))
        notes.push_back(Quoted(output) + " is opaque: a " + format + " palette cannot hold the input's transparency");
    if (options.strip)
        return;
    // The EXIF and XMP read from a JPEG or a PNG; the TIFF codec is given
    // the system's own blocks only.
    if (!Holds(options.format, kHoldsExif) && !options.metadata.blocks().exif.empty())
        notes.push_back(Quoted(output) + " keeps no EXIF: kelhost writes " + format + " files without it");
    if (!Holds(options.format, kHoldsXmp) && !options.metadata.blocks().xmp.empty())
        notes.push_back(Quoted(output) + " keeps no XMP: kelhost writes " + format + " files without it");
    if (!Holds(options.format, kHoldsProfile) && !options.metadata.profiles.empty())
        notes.push_back(Quoted(output) + " keeps no colour profile: kelhost writes " + format + " files without one");
    const bool holdsBlocks = Holds(options.format, FormatHolds(kHoldsExif | kHoldsXmp | kHoldsTexts | kHoldsOwnBlocks));
    if (!holdsBlocks && (options.metadata.metadataBlocks != 0 || !options.metadata.blocks().texts.empty()))
        notes.push_back(Quoted(output) + " keeps none of the input's metadata blocks: a " + format +
                        " file cannot hold them");
}

#include "image_io/tiff_writer.h"

#include "image_io/bgr_rows.h"
#include "image_io/metadata_blocks.h"
#include "image_io/metadata_writer.h"
#include "image_io/packed_values.h"
#include "image_io/tiff_context.h"
#include "image_io/tiff_tags.h"

#include <algorithm>
#include <cstring>

namespace {

// A palette with transparency has no place in a TIFF's colour map: its
// pixels go out as colour with alpha, each entry's opacity kept.
enum class Layout { Palette, Grey, Rgb, Rgba, PaletteAsRgba };

// Whether the colour table is the grey ramp of the picture's depth, as a
// grey input gives it: written as grey, which every reader takes as such.
bool IsGreyRamp(const SectionView &view)
{
    const size_t levels = size_t(1) << view.bitsPerPixel;
    if (view.colors.size() != levels)
        return false;
    for (size_t i = 0; i < levels; ++i) {
        const BYTE level = static_cast<BYTE>(i * 255 / (levels - 1));
        const RGBQUAD &c = view.colors[i];
        if (c.rgbRed != level || c.rgbGreen != level || c.rgbBlue != level)
            return false;
    }
    return true;
}

Layout LayoutOf(const SectionView &view, bool alpha, const std::vector<BYTE> &paletteAlpha)
{
    if (view.bitsPerPixel <= 8 && !paletteAlpha.empty())
        return Layout::PaletteAsRgba;
    if (view.bitsPerPixel <= 8)
        return IsGreyRamp(view) ? Layout::Grey : Layout::Palette;
    return view.bitsPerPixel == 32 && alpha && !view.bitFields ? Layout::Rgba : Layout::Rgb;
}

bool SetLayout(TIFF *tiff, const SectionView &view, Layout layout)
{
    const bool indexes = layout == Layout::Palette || layout == Layout::Grey;
    const bool withAlpha = layout == Layout::Rgba || layout == Layout::PaletteAsRgba;
    const uint16_t samples = withAlpha ? 4 : layout == Layout::Rgb ? 3 : 1;
    const uint16_t bits = indexes ? static_cast<uint16_t>(view.bitsPerPixel) : 8;
    const uint16_t photometric = layout == Layout::Palette ? PHOTOMETRIC_PALETTE
                                 : layout == Layout::Grey  ? PHOTOMETRIC_MINISBLACK
                                                           : PHOTOMETRIC_RGB;
    // Strips of about 64 KB: deflate packs them nearly as well as one, and
    // a reader holds one at a time.
    const size_t rowBytes = (size_t(view.width) * samples * bits + 7) / 8;
    const uint32_t rowsPerStrip =
        static_cast<uint32_t>(std::min<size_t>(view.height, std::max<size_t>(1, 65536 / rowBytes)));
    bool set = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(view.width)) &&
               TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(view.height)) &&
               TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples) &&
               TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric) &&
               TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
               TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
               TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // The predictor works on whole samples: 8-bit grey and colour.
    if (set && bits == 8 && layout != Layout::Palette)
        set = TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) != 0;
    if (set && withAlpha) {
        const uint16_t kinds[] = {EXTRASAMPLE_UNASSALPHA};
        set = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), kinds) != 0;
    }
    if (set && layout == Layout::Palette) {
        const size_t entries = size_t(1) << view.bitsPerPixel;
        std::vector<uint16_t> red(entries), green(entries), blue(entries);
        for (size_t i = 0; i < entries && i < view.colors.size(); ++i) {
            red[i] = static_cast<uint16_t>(view.colors[i].rgbRed * 257);
            green[i] = static_cast<uint16_t>(view.colors[i].rgbGreen * 257);
            blue[i] = static_cast<uint16_t>(view.colors[i].rgbBlue * 257);
        }
        set = TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data()) != 0;
    }
    return set;
}

// Row `y` as the TIFF holds it, at `out` (or the section's own row, for
// palette pictures, whose packing TIFF shares).
BYTE *TiffRow(const SectionView &view, Layout layout, const std::vector<BYTE> &paletteAlpha, int y, BYTE *out)
{
    if (layout == Layout::PaletteAsRgba) {
        const BYTE *indexes = view.pictureRow(y);
        for (int x = 0; x < view.width; ++x) {
            const unsigned i = PackedValue(indexes, view.bitsPerPixel, x);
            const RGBQUAD colour = i < view.colors.size() ? view.colors[i] : RGBQUAD{};
            out[4 * x] = colour.rgbRed, out[4 * x + 1] = colour.rgbGreen, out[4 * x + 2] = colour.rgbBlue;
            out[4 * x + 3] = i < paletteAlpha.size() ? paletteAlpha[i] : 0xFF;
        }
        return out;
    }
    if (layout == Layout::Palette || layout == Layout::Grey)
        return view.pictureRow(y);
    if (layout == Layout::Rgba)
        ToRgbaRow(view, y, out);
    else
        ToRgbRow(view, y, out);
    return out;
}

} // namespace

bool SaveTiff(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
              std::string &error, std::vector<std::string> &notes)
{
    TiffFile file(stream);
    TIFF *tiff = file.get();
    const std::vector<BYTE> paletteAlpha = PaletteAlphaToWrite(view, options);
    const Layout layout = LayoutOf(view, options.alpha, paletteAlpha);
    bool done = tiff != nullptr && SetLayout(tiff, view, layout) && SetTiffTags(tiff, options);
    std::vector<BYTE> row(size_t(view.width) * 4);
    // libtiff's packing of a row may write into it: palette rows go
    // through a copy too.
    std::vector<BYTE> copy(view.stride);
    for (int y = 0; done && y < view.height; ++y) {
        BYTE *bytes = TiffRow(view, layout, paletteAlpha, y, row.data());
        if (bytes == view.pictureRow(y)) {
            std::memcpy(copy.data(), bytes, view.stride);
            bytes = copy.data();
        }
        done = TIFFWriteScanline(tiff, bytes, static_cast<uint32_t>(y), 0) >= 0;
    }
    done = done && TIFFWriteDirectory(tiff) && WriteTiffExif(tiff, options);
    done = file.Close() && done;
    if (!done) {
        error = "the TIFF library failed (" + (file.error().empty() ? std::string("no reason given") : file.error()) + ")";
        return false;
    }
    NoteBlocksNotCopied(options, output, notes);
    return true;
}

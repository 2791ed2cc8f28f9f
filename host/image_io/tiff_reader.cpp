/*
 * Decodes the first directory of a TIFF into a bitmap section and hands it over with its colours,
 * metadata and notes. LoadTiff runs the steps in order: LayoutOf settles how samples map to
 * section pixels, ColorsFor makes the colour table, and ReadStrips or ReadTiles decodes through
 * libtiff. Both of those pass their rows to Place, which converts samples through SampleRow and
 * writes section pixels. The Layout is fixed once LayoutOf returns, and the later steps rely on
 * the combinations it let through. Errors collect in the TiffFile handle, so a message recorded
 * there ends the load even when the library call itself reported success.
 */
#include "image_io/tiff_reader.h"

#include "image_io/declared_size.h"
#include "image_io/packed_values.h"
#include "image_io/section_view.h"
#include "image_io/tiff_context.h"
#include "image_io/tiff_tags.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// How the file's samples go into the section.
enum class Kind {
    Indexed, // palette, or grey of up to 8 bits: each sample as it stands, as an index
    Grey,    // grey of more bits, or floating point: an 8-bit grey index
    Colour,  // RGB or CMYK: 24-bit
    Alpha,   // any of them with alpha: 32-bit with alpha
};

// The initial values matter where a tag is absent: width and height stay 0, which LoadTiff
// refuses, and kind and sectionBits already describe RGB or CMYK without alpha, so LayoutOf sets
// them just for the other cases.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;         // a sample's
    uint16_t samples = 1;      // a pixel's
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    bool planar = false;       // each sample in a plane of its own
    bool tiled = false;
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    int alphaSample = -1;      // which sample is opacity; -1: none
    bool premultiplied = false;
    Kind kind = Kind::Colour;
    // Bits of a section pixel, not of a file sample: 1, 4 or 8 with a colour table, 24 or 32
    // without.
    int sectionBits = 24;
};

std::string Quoted(const ImageSource &source)
{
    return "'" + source.name() + "'";
}

// The layout of the first directory, or false with why the host cannot
// read it.
bool LayoutOf(TIFF *tiff, Layout &layout, std::string &why)
{
    uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE, inks = INKSET_CMYK;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
    // The library has no default for this tag, so the sample count decides: three or more samples
    // are taken as RGB, fewer as grey.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
        layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    // With a single sample, separate planes and interleaving are the same bytes, so such a file
    // counts as interleaved and needs one buffer and one handle.
    layout.planar = planar == PLANARCONFIG_SEPARATE && layout.samples > 1;
    layout.tiled = TIFFIsTiled(tiff) != 0;
    if (layout.tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &layout.tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.tileHeight);
    }
    // A JPEG-compressed YCbCr picture is given as RGB by the JPEG library.
    if (compression == COMPRESSION_JPEG && layout.photometric == PHOTOMETRIC_YCBCR) {
        // Set before row or tile sizes are asked for, because the library's sizes for subsampled
        // YCbCr depend on this mode. The photometric value is changed with it so that Place treats
        // the samples as RGB.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        layout.photometric = PHOTOMETRIC_RGB;
    }
    // Every width from 1 to 16 passes, odd ones such as 12 included; SampleRow unpacks those bit
    // by bit.
    const bool integer = layout.format == SAMPLEFORMAT_UINT && layout.bits >= 1 && layout.bits <= 16;
    const bool real =
        layout.format == SAMPLEFORMAT_IEEEFP && (layout.bits == 16 || layout.bits == 32 || layout.bits == 64);
    if (!integer && !real) {
        // The reason is worded to follow "cannot be read: ", which LoadTiff puts before it.
        why = "its samples are " + std::to_string(layout.bits) + "-bit " +
              (layout.format == SAMPLEFORMAT_INT ? "signed integers" : layout.format == SAMPLEFORMAT_IEEEFP ? "floating point" : "values") +
              ", and kelhost reads unsigned samples of 1 to 16 bits and floating-point ones of 16, 32 or 64";
        return false;
    }
    // Stays 0 for a photometric interpretation the switch does not list, and for separated inks
    // other than CMYK; 0 means refusal below.
    unsigned colours = 0;
    switch (layout.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_PALETTE:
        colours = 1;
        break;
    case PHOTOMETRIC_RGB:
        colours = 3;
        break;
    case PHOTOMETRIC_SEPARATED:
        colours = inks == INKSET_CMYK ? 4 : 0;
        break;
    }
    // Place reads samples 0 to colours - 1 of each pixel without checking, so a file with fewer
    // samples has to stop here.
    if (colours == 0 || layout.samples < colours) {
        why = "kelhost reads grey, palette, RGB and CMYK TIFFs, and this one's photometric interpretation is " +
              std::to_string(layout.photometric);
        return false;
    }
    uint16_t extras = 0;
    uint16_t *kinds = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extras, &kinds) && extras != 0 &&
        (kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA) &&
        layout.samples > colours && layout.photometric != PHOTOMETRIC_PALETTE) {
        // Extra samples follow the colour ones, so the first extra has the index `colours`: 3 for
        // RGB, 1 for grey, 4 for CMYK. Just that first one is considered as opacity; further
        // extras are stepped over by Place.
        layout.alphaSample = static_cast<int>(colours);
        layout.premultiplied = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    // An extra sample that is not alpha does not prevent this: 8-bit grey with an unspecified
    // second sample is still stored as indexes, and Place skips the second sample.
    const bool indexes = colours == 1 && layout.alphaSample < 0 && integer && layout.bits <= 8;
    if (layout.photometric == PHOTOMETRIC_PALETTE && !indexes) {
        why = "its palette indexes are " + std::to_string(layout.bits) + "-bit, and kelhost reads up to 8";
        return false;
    }
    if (layout.alphaSample >= 0) {
        layout.kind = Kind::Alpha;
        layout.sectionBits = 32;
    } else if (indexes) {
        layout.kind = Kind::Indexed;
        // Sections here have 1, 4 or 8 bits for an index, so other widths go up to the next one: 2
        // bits into 4, and 3, 5, 6 or 7 into 8. The index keeps its value, so a table of 1 << bits
        // colours still fits it.
        layout.sectionBits = layout.bits == 1 || layout.bits == 4 || layout.bits == 8 ? layout.bits
                             : layout.bits == 2                                       ? 4
                                                                                      : 8;
    } else if (colours == 1) {
        // What is left with one colour is grey of more than 8 bits or floating point. RGB and CMYK
        // without alpha match no branch and keep the 24-bit defaults.
        layout.kind = Kind::Grey;
        layout.sectionBits = 8;
    }
    return true;
}

// A 16-bit value at 8 bits, rounded: 65535 stays 255, 128 becomes 0.
BYTE Narrow16(unsigned sample)
{
    // Adding half the divisor rounds to nearest: 129 gives 65662 / 65535 = 1. The largest sum,
    // 16744192, fits easily in 32 bits.
    return static_cast<BYTE>((sample * 255u + 32767u) / 65535u);
}

// A 16-bit floating-point sample (IEEE half precision: a sign, 5 bits of
// exponent, 10 of fraction).
double HalfValue(uint16_t half)
{
    // The exponent is biased by 15, and the fraction is scaled as an integer, hence the 25: 0x3800
    // has exponent 14 and fraction 0, giving 1024 * 2^-11 = 0.5. Exponent 0 has no implied leading
    // 1. Infinities and NaN come out as such and are dealt with in Level.
    const int exponent = (half >> 10) & 0x1f;
    const int fraction = half & 0x3ff;
    const double value = exponent == 0    ? std::ldexp(fraction, -24)
                         : exponent == 31 ? (fraction != 0 ? std::nan("") : HUGE_VAL)
                                          : std::ldexp(fraction + 1024, exponent - 25);
    return (half & 0x8000) != 0 ? -value : value;
}

// Reads the samples of one row, whatever their width, as 8-bit levels or
// (for indexes) as they stand.
class SampleRow {
public:
    // The width is tested because shifting a 32-bit value by 32 or more is undefined. For 12-bit
    // samples largest_ is 4095.
    explicit SampleRow(const Layout &layout)
        : bits_(layout.bits), real_(layout.format == SAMPLEFORMAT_IEEEFP),
          largest_(layout.bits < 32 ? (1u << layout.bits) - 1 : ~0u) // floating-point samples have no largest
    {
    }

    // `i` counts samples from the start of the row, not pixels; for interleaved data the caller
    // has already multiplied by the samples of a pixel.
    unsigned Raw(const BYTE *row, size_t i) const
    {
        switch (bits_) {
        case 8:
            return row[i];
        case 16:
            // No byte swapping is needed: libtiff has already put 16-bit samples into the
            // machine's order.
            return reinterpret_cast<const uint16_t *>(row)[i];
        }
        // Packed from the highest bit of each byte on.
        const size_t bit = i * bits_;
        unsigned value = 0;
        // A sample may cross a byte boundary. With 12 bits, sample 1 starts at bit 12, so it takes
        // the low half of byte 1 and then all of byte 2.
        for (unsigned b = 0; b < bits_; ++b) {
            const size_t at = bit + b;
            value = value << 1 | ((row[at / 8] >> (7 - at % 8)) & 1u);
        }
        return value;
    }

    // Floating-point samples run from 0 (none) to 1 (full).
    BYTE Level(const BYTE *row, size_t i) const
    {
        if (real_) {
            const double value = bits_ == 16   ? HalfValue(reinterpret_cast<const uint16_t *>(row)[i])
                                 : bits_ == 32 ? double(reinterpret_cast<const float *>(row)[i])
                                               : reinterpret_cast<const double *>(row)[i];
            // NaN becomes 0 before the clamp, as rounding it to an integer would have no defined
            // result. Values outside 0 to 1, infinities included, are cut to the ends; 0.5 becomes
            // 127.5 and rounds to 128.
            return static_cast<BYTE>(std::lround(std::min(1.0, std::max(0.0, std::isnan(value) ? 0.0 : value)) * 255));
        }
        const unsigned raw = Raw(row, i);
        if (bits_ == 8)
            return static_cast<BYTE>(raw);
        if (bits_ == 16)
            return Narrow16(raw);
        // Scales the remaining widths so that the largest sample becomes 255, rounding to nearest:
        // a 4-bit 7 gives (1785 + 7) / 15 = 119, and a 12-bit 2048 gives 128.
        return static_cast<BYTE>((raw * 255u + largest_ / 2) / largest_);
    }

private:
    unsigned bits_;
    bool real_;
    unsigned largest_;
};

// Divides the opacity back out of a colour level: level 64 at alpha 128 gives (16320 + 64) / 128 =
// 128. Alpha 0 returns 0 instead of dividing by zero, and a level above its alpha, which would
// pass 255, is cut to 255.
BYTE Unpremultiplied(BYTE level, BYTE alpha)
{
    return alpha == 0 ? 0 : static_cast<BYTE>(std::min(255u, (level * 255u + alpha / 2u) / alpha));
}

// `count` pixels of the file's samples into a section row, from x =
// `first` on. `planes` holds each plane's samples of those pixels (one
// plane when the samples are interleaved).
void Place(const Layout &layout, const SampleRow &samples, const std::vector<const BYTE *> &planes, uint32_t first,
           uint32_t count, BYTE *row)
{
    const bool inverted = layout.photometric == PHOTOMETRIC_MINISWHITE;
    // The distance between one pixel's sample and the next pixel's in the same buffer: 1 within a
    // plane, the whole pixel when interleaved.
    const size_t step = layout.planar ? 1 : layout.samples;
    // Sample s of pixel x, as an 8-bit level.
    const auto level = [&](uint32_t i, unsigned s) {
        return layout.planar ? samples.Level(planes[s], i) : samples.Level(planes[0], i * step + s);
    };
    // `i` counts within the source buffers and `x` within the section row. They differ for tiles:
    // in a tile that starts at column 256, source pixel 0 goes to x = 256.
    for (uint32_t i = 0, x = first; i < count; ++i, ++x) {
        if (layout.kind == Kind::Indexed) {
            // White-is-zero grey is not inverted here, because ColorsFor reverses the table for
            // indexed pictures instead.
            PutPacked(row, layout.sectionBits, x, samples.Raw(planes[0], i * step));
            continue;
        }
        if (layout.kind == Kind::Grey) {
            const BYTE grey = level(i, 0);
            // This kind is inverted in the pixels, and its table from ColorsFor runs upwards
            // whatever the file says. Inverting in both places would cancel out.
            row[x] = inverted ? BYTE(255 - grey) : grey;
            continue;
        }
        // Section pixels are stored blue, green, red, so samples 0 to 2 are taken in reverse.
        BYTE bgr[3];
        if (layout.photometric == PHOTOMETRIC_SEPARATED) {
            // No ink is 0: full cyan, magenta, yellow or black takes its
            // light away.
            const unsigned k = 255u - level(i, 3);
            // Each colour is the light its ink leaves, scaled by the light black leaves, rounded.
            // With no yellow and a black of 128, k is 127 and blue is (255 * 127 + 127) / 255 =
            // 127.
            bgr[0] = static_cast<BYTE>(((255u - level(i, 2)) * k + 127) / 255);
            bgr[1] = static_cast<BYTE>(((255u - level(i, 1)) * k + 127) / 255);
            bgr[2] = static_cast<BYTE>(((255u - level(i, 0)) * k + 127) / 255);
        } else if (layout.photometric == PHOTOMETRIC_RGB) {
            bgr[0] = level(i, 2), bgr[1] = level(i, 1), bgr[2] = level(i, 0);
        } else {
            const BYTE grey = inverted ? BYTE(255 - level(i, 0)) : level(i, 0);
            bgr[0] = bgr[1] = bgr[2] = grey;
        }
        if (layout.kind == Kind::Colour) {
            std::memcpy(row + 3 * x, bgr, 3);
            continue;
        }
        const BYTE alpha = level(i, static_cast<unsigned>(layout.alphaSample));
        BYTE *pixel = row + 4 * x;
        for (int c = 0; c < 3; ++c)
            pixel[c] = layout.premultiplied ? Unpremultiplied(bgr[c], alpha) : bgr[c];
        pixel[3] = alpha;
    }
}

// The section's colour table. It is empty for 24-bit and 32-bit sections, which need none, and
// also for a palette file without a colour map; LoadTiff tells the two apart by the kind.
std::vector<RGBQUAD> ColorsFor(TIFF *tiff, const Layout &layout)
{
    std::vector<RGBQUAD> colors;
    const bool grey = layout.kind == Kind::Grey || (layout.kind == Kind::Indexed && layout.photometric != PHOTOMETRIC_PALETTE);
    if (grey) {
        // At least 2, since samples have at least 1 bit, so the division by levels - 1 is sound.
        // Two bits give the levels 0, 85, 170 and 255, or the reverse when inverted.
        const unsigned levels = layout.kind == Kind::Grey ? 256 : 1u << layout.bits;
        const bool inverted = layout.photometric == PHOTOMETRIC_MINISWHITE && layout.kind == Kind::Indexed;
        for (unsigned i = 0; i < levels; ++i) {
            const BYTE level = static_cast<BYTE>((inverted ? levels - 1 - i : i) * 255 / (levels - 1));
            colors.push_back({level, level, level, 0});
        }
        return colors;
    }
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (layout.kind != Kind::Indexed || !TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
        return colors;
    const unsigned count = 1u << layout.bits;
    // Some writers put 8-bit values in the map, which holds 16-bit ones.
    bool eightBit = true;
    // The map counts as 8-bit just when all entries of all three channels are below 256. A single
    // larger entry, such as 65535 for white, makes the whole map 16-bit, and every entry is then
    // narrowed.
    for (unsigned i = 0; i < count; ++i)
        eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    for (unsigned i = 0; i < count; ++i) {
        if (eightBit)
            colors.push_back({BYTE(blue[i]), BYTE(green[i]), BYTE(red[i]), 0});
        else
            colors.push_back({Narrow16(blue[i]), Narrow16(green[i]), Narrow16(red[i]), 0});
    }
    return colors;
}

// Delivers a strip file's rows top first, each plane's, a row at a time: a
// planar file's planes through handles of their own, each reading its
// strips in order.
class RowReader {
public:
    // Plane 0 is read through the caller's handle, which must outlive this object; each further
    // plane gets its own. On one shared handle, going from plane to plane at every row would make
    // the library leave and restart compressed strips. A handle that fails to open is noticed in
    // Read.
    RowReader(const ImageSource &source, TiffFile &file, const Layout &layout)
        : file_(file), buffers_(layout.planar ? layout.samples : 1)
    {
        for (auto &buffer : buffers_)
            buffer.resize(static_cast<size_t>(TIFFScanlineSize64(file.get())));
        for (size_t s = 1; s < buffers_.size(); ++s)
            readers_.push_back(std::make_unique<TiffFile>(source));
    }

    // False with the library's reason.
    bool Read(uint32_t y, std::vector<const BYTE *> &rows, std::string &why)
    {
        rows.resize(buffers_.size());
        for (size_t s = 0; s < buffers_.size(); ++s) {
            TiffFile &from = s == 0 ? file_ : *readers_[s - 1];
            // The recorded error is checked as well as the return value, so a row the library
            // delivered while complaining is refused too.
            if (from.get() == nullptr || TIFFReadScanline(from.get(), buffers_[s].data(), y, static_cast<uint16_t>(s)) < 0 ||
                !from.error().empty()) {
                why = from.error().empty() ? "a row could not be read" : from.error();
                return false;
            }
            rows[s] = buffers_[s].data();
        }
        return true;
    }

    // Every warning of every handle.
    std::vector<std::string> Warnings() const
    {
        // The handles read the same file and can raise the same warnings, so those of the other
        // planes are added only when not yet listed.
        std::vector<std::string> warnings = file_.warnings();
        for (const auto &reader : readers_)
            for (const std::string &warning : reader->warnings())
                if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end())
                    warnings.push_back(warning);
        return warnings;
    }

private:
    TiffFile &file_;
    // The pointers Read hands out lead into these, so they hold a given row only until the next
    // Read.
    std::vector<std::vector<BYTE>> buffers_; // a row of each plane
    // Plane s is at index s - 1, since plane 0 uses file_.
    std::vector<std::unique_ptr<TiffFile>> readers_; // the other planes'
};

// Reads rows strictly from 0 downwards, as compressed strips decode in sequence, and puts each
// across the full section width. `warnings` is set only on success.
bool ReadStrips(const ImageSource &source, TiffFile &file, const Layout &layout, const SectionView &view,
                std::vector<std::string> &warnings, std::string &why)
{
    const SampleRow samples(layout);
    RowReader reader(source, file, layout);
    std::vector<const BYTE *> rows;
    for (uint32_t y = 0; y < layout.height; ++y) {
        if (!reader.Read(y, rows, why))
            return false;
        Place(layout, samples, rows, 0, layout.width, view.pictureRow(static_cast<int>(y)));
    }
    // Collected here because the other planes' handles close with `reader`.
    warnings = reader.Warnings();
    return true;
}

// A tile at a time (each plane's), its rows put straight into the
// section's.
bool ReadTiles(TiffFile &file, const Layout &layout, const SectionView &view, std::string &why)
{
    const SampleRow samples(layout);
    const unsigned planes = layout.planar ? layout.samples : 1;
    // Tile rows start on whole bytes, so the bits are rounded up: 16 pixels of three interleaved
    // 12-bit samples are 576 bits, or 72 bytes. Widening to size_t first keeps the product from
    // wrapping at 32 bits.
    const size_t tileRowBytes = (size_t(layout.tileWidth) * (layout.planar ? 1 : layout.samples) * layout.bits + 7) / 8;
    std::vector<std::vector<BYTE>> tiles(planes, std::vector<BYTE>(static_cast<size_t>(TIFFTileSize64(file.get()))));
    std::vector<const BYTE *> rows(planes);
    for (uint32_t top = 0; top < layout.height; top += layout.tileHeight)
        for (uint32_t left = 0; left < layout.width; left += layout.tileWidth) {
            // All planes of a tile are read before any row is placed, because Place needs every
            // sample of a pixel at once.
            for (unsigned s = 0; s < planes; ++s)
                if (TIFFReadTile(file.get(), tiles[s].data(), left, top, 0, static_cast<uint16_t>(s)) < 0 ||
                    !file.error().empty()) {
                    why = file.error().empty() ? "a tile could not be read" : file.error();
                    return false;
                }
            // Tiles at the right and bottom edges are stored full size and padded. For a width of
            // 1000 and tiles of 256, the last starts at 768 and only 232 of its columns are used.
            const uint32_t width = std::min(layout.tileWidth, layout.width - left);
            const uint32_t height = std::min(layout.tileHeight, layout.height - top);
            for (uint32_t r = 0; r < height; ++r) {
                for (unsigned s = 0; s < planes; ++s)
                    rows[s] = tiles[s].data() + tileRowBytes * r;
                Place(layout, samples, rows, left, width, view.pictureRow(static_cast<int>(top + r)));
            }
        }
    return true;
}

std::string Damaged(const ImageSource &source, const std::string &why)
{
    return "cannot decode the pixels of " + Quoted(source) + ": the file is damaged or truncated (" + why + ")";
}

} // namespace

// Opens a handle of its own and reads only tags, no pixels. False when the file does not open,
// lacks a width or height, or declares pixels of 0 bits.
bool TiffDeclares(const ImageSource &source, DeclaredPixels &declared)
{
    TiffFile file(source);
    uint16_t bits = 1, samples = 1;
    if (file.get() == nullptr || !TIFFGetField(file.get(), TIFFTAG_IMAGEWIDTH, &declared.width) ||
        !TIFFGetField(file.get(), TIFFTAG_IMAGELENGTH, &declared.height))
        return false;
    TIFFGetFieldDefaulted(file.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(file.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    // The bits as the file stores them, extra samples included, not the section's. The cast makes
    // the product unsigned; two large 16-bit values multiplied as int could overflow.
    declared.bitsPerPixel = unsigned(bits) * samples;
    return declared.bitsPerPixel != 0;
}

bool LoadTiff(const ImageSource &source, LoadedImage &loaded, std::string &error)
{
    // Comes before any decoding or allocation of the section, and supplies its own reason in
    // `error`.
    if (!HoldsDeclaredPixels(source, error))
        return false;
    TiffFile file(source);
    if (file.get() == nullptr) {
        error = Quoted(source) + " cannot be read: the file is damaged or truncated (" + file.error() + ")";
        return false;
    }
    Layout layout;
    std::string why;
    if (!LayoutOf(file.get(), layout, why)) {
        error = Quoted(source) + " cannot be read: " + why;
        return false;
    }
    // Checked before the sides are converted to int and the section is created; a missing width or
    // height tag also ends up here, as 0.
    if (layout.width == 0 || layout.height == 0 || layout.width > kMaxImageSide || layout.height > kMaxImageSide) {
        error = Quoted(source) + ": width and height must be 1 to 65536 pixels";
        return false;
    }
    const std::vector<RGBQUAD> colors = ColorsFor(file.get(), layout);
    // Grey pictures always get a computed table, so this catches only palette files without a
    // colour map.
    if (layout.kind == Kind::Indexed && colors.empty()) {
        error = Quoted(source) + " has no palette for its colour indexes";
        return false;
    }
    BitmapObject image = CreateSection(static_cast<int>(layout.width), static_cast<int>(layout.height),
                                       layout.sectionBits, nullptr, colors.data(), static_cast<unsigned>(colors.size()),
                                       error);
    SectionView view;
    if (!image || !ViewSection(image.get(), view))
        return false;
    std::vector<std::string> warnings;
    // The pixels go straight into the section through `view`. On failure `image` is released on
    // return and `loaded` has not been touched.
    const bool read = layout.tiled ? ReadTiles(file, layout, view, why)
                                   : ReadStrips(source, file, layout, view, warnings, why);
    if (!read) {
        error = Damaged(source, why);
        return false;
    }
    // The page count and the tags use the same handle as the pixels, so an error recorded during
    // either one refuses the file at the check below, even though the pixels were decoded.
    const int pages = TIFFNumberOfDirectories(file.get());
    ImageMetadata metadata;
    ReadTiffTags(source, file.get(), metadata);
    if (!file.error().empty()) {
        error = Damaged(source, file.error());
        return false;
    }
    if (!TakeImage(std::move(image), colors, layout.kind == Kind::Alpha, source.name(), loaded, error))
        return false;
    // Metadata and notes are added only after TakeImage has succeeded.
    loaded.metadata = std::move(metadata);
    // ReadStrips has already gathered the warnings of its handles; tiles are read through this one
    // handle alone.
    if (layout.tiled)
        warnings = file.warnings();
    for (const std::string &warning : warnings)
        loaded.notes.push_back(Quoted(source) + ": " + warning);
    if (pages > 1)
        loaded.notes.push_back(Quoted(source) + " holds " + std::to_string(pages) +
                               " pages: kelhost read the first and left the other " + std::to_string(pages - 1));
    return true;
}

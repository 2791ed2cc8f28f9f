/*
 * Holds one table of image formats and the lookups over it, by format value and by a source's
 * first bytes. A caller finds a row and then calls the reader, writer or size check through its
 * function pointers. Two small adapters give the JPEG reader and the BMP writer the signatures
 * that the table asks for. The table is built on first use and stays unchanged, so the row
 * references and pointers handed out remain valid while the program runs.
 */
#include "image_io/format_table.h"

#include "image_io/bmp_reader.h"
#include "image_io/bmp_writer.h"
#include "image_io/declared_size.h"
#include "image_io/gif_reader.h"
#include "image_io/gif_writer.h"
#include "image_io/jpeg_reader.h"
#include "image_io/jpeg_writer.h"
#include "image_io/png_reader.h"
#include "image_io/png_writer.h"
#include "image_io/tiff_reader.h"
#include "image_io/tiff_writer.h"
#include "image_io/webp_reader.h"
#include "image_io/webp_writer.h"

#include <algorithm>

namespace {

bool ReadJpeg(const ImageSource &source, LoadedImage &loaded, std::string &error)
{
    // The JPEG reader takes its notes list as a separate argument; here it is the one inside the
    // image being loaded.
    return LoadJpeg(source, loaded, error, loaded.notes);
}

bool WriteBmp(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &,
              std::string &error, std::vector<std::string> &)
{
    // SaveBmp takes plain values instead of the options, so stripping is settled here: both
    // resolutions become 0 and the profile an empty string.
    const double dpiX = options.strip ? 0 : options.metadata.dpiX;
    const double dpiY = options.strip ? 0 : options.metadata.dpiY;
    const std::vector<std::string> &profiles = options.metadata.profiles;
    const std::string profile = options.strip || profiles.empty() ? std::string() : profiles.front();
    return SaveBmp(stream, view, options.alpha, dpiX, dpiY, profile, error);
}

// Whether the `length` bytes at `start` begin with `signature`, whose '?'
// stands for any byte (a WebP's RIFF length).
bool StartsWith(const char *start, size_t length, const std::string &signature)
{
    // Without this test a file shorter than the signature would be compared past the bytes that
    // were read.
    if (signature.size() > length)
        return false;
    for (size_t i = 0; i < signature.size(); ++i)
        if (signature[i] != '?' && signature[i] != start[i])
            return false;
    return true;
}

// Despite the name, the IPTC bit is not in this set, so Holds() answers false for IPTC on a PNG.
const unsigned kHoldsEverything = kHoldsPaletteAlpha | kHoldsProfile | kHoldsExif | kHoldsXmp | kHoldsTexts;

} // namespace

// BMP is ours; JPEG, PNG, TIFF, GIF and WebP go through libjpeg-turbo,
// libspng, libtiff, giflib and libwebp. Every format but GIF and WebP,
// which have no place for it outside EXIF, keeps the resolution.
const std::vector<ImageFormatRow> &ImageFormats()
{
    // The TIFF signatures are given with a length because each contains a zero byte, which would
    // otherwise end "II*\0" after three characters.
    static const std::vector<ImageFormatRow> rows = {
        {ImageFormat::Bmp, "BMP", {"bmp"}, {"BM"}, LoadBmp, WriteBmp, kHoldsProfile, nullptr, nullptr},
        {ImageFormat::Png, "PNG", {"png"}, {"\x89PNG\r\n\x1a\n"}, LoadPng, SavePng, kHoldsEverything, PngDeclares,
         PngLeastBytes},
        {ImageFormat::Jpeg, "JPEG", {"jpg", "jpeg"}, {"\xff\xd8\xff"}, ReadJpeg, SaveJpeg,
         kHoldsProfile | kHoldsExif | kHoldsXmp | kHoldsIptc | kHoldsWholeDpi, JpegDeclares, JpegLeastBytes},
        {ImageFormat::Tiff, "TIFF", {"tif", "tiff"}, {std::string("II*\0", 4), std::string("MM\0*", 4)},
         LoadTiff, SaveTiff, kHoldsPaletteAlpha | kHoldsProfile | kHoldsExif | kHoldsXmp | kHoldsIptc, TiffDeclares, TiffLeastBytes},
        {ImageFormat::Gif, "GIF", {"gif"}, {"GIF87a", "GIF89a"}, LoadGif, SaveGif,
         kHoldsPaletteAlpha | kHoldsProfile | kHoldsXmp, GifDeclares, GifLeastBytes},
        {ImageFormat::Webp, "WebP", {"webp"}, {"RIFF????WEBP"}, LoadWebp, SaveWebp,
         kHoldsPaletteAlpha | kHoldsProfile | kHoldsExif | kHoldsXmp, nullptr, nullptr},
    };
    return rows;
}

const ImageFormatRow &RowOf(ImageFormat format)
{
    for (const ImageFormatRow &row : ImageFormats())
        if (row.format == format)
            return row;
    // A format without a row falls back to the first one, BMP, so the reference returned is valid
    // in any case.
    return ImageFormats().front();
}

// The file's start is read once, however many signatures it is held to.
const ImageFormatRow *RowOfContents(const ImageSource &source)
{
    // The longest signature, WebP's, has 12 bytes. A new one of more than 16 could not match
    // unless this buffer grew with it.
    char start[16];
    // A file smaller than the buffer is read at its own size, so a short one can still match a
    // short signature.
    const size_t length = static_cast<size_t>(std::min<uint64_t>(source.size(), sizeof(start)));
    if (!source.ReadAt(0, start, length))
        return nullptr;
    for (const ImageFormatRow &row : ImageFormats())
        for (const std::string &signature : row.signatures)
            if (StartsWith(start, length, signature))
                return &row;
    return nullptr;
}

bool Holds(ImageFormat format, FormatHolds piece)
{
    return (RowOf(format).holds & piece) != 0;
}

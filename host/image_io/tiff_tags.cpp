#include "image_io/tiff_tags.h"

#include "image_io/metadata_blocks.h"
#include "image_io/metadata_writer.h"
#include "image_io/tiff_context.h"
#include "image_io/tiff_exif.h"

namespace {

// A tag of bytes: its count, then where they are.
std::string BytesOf(TIFF *tiff, uint32_t tag)
{
    uint32_t count = 0;
    void *data = nullptr;
    if (!TIFFGetField(tiff, tag, &count, &data) || data == nullptr)
        return {};
    return std::string(static_cast<const char *>(data), count);
}

bool SetBytes(TIFF *tiff, uint32_t tag, const std::string &bytes)
{
    return bytes.empty() || TIFFSetField(tiff, tag, static_cast<uint32_t>(bytes.size()), bytes.data()) != 0;
}

// TIFF's resolution units: 2 inches (also when none is given), 3
// centimetres; 1, no absolute unit, gives only an aspect.
void ReadResolution(TIFF *tiff, ImageMetadata &metadata)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) || x <= 0 ||
        y <= 0 || unit == RESUNIT_NONE)
        return;
    const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    metadata.dpiX = x * perInch;
    metadata.dpiY = y * perInch;
}

} // namespace

void ReadTiffTags(const ImageSource &source, TIFF *tiff, ImageMetadata &metadata)
{
    ReadResolution(tiff, metadata);
    const std::string profile = BytesOf(tiff, TIFFTAG_ICCPROFILE);
    if (!profile.empty())
        metadata.profiles.push_back(profile);
    uint16_t orientation = 0;
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 && orientation <= 8)
        metadata.orientation = orientation;
    EmbeddedBlocks blocks;
    blocks.xmp = BytesOf(tiff, TIFFTAG_XMLPACKET);
    blocks.iptc = BytesOf(tiff, TIFFTAG_RICHTIFFIPTC);
    // The EXIF directory through a handle of its own, whose complaints of a
    // damaged EXIF directory do not refuse the picture.
    const TiffFile exifReader(source);
    blocks.exif = ExifOfTiff(tiff, exifReader.get());
    if (!blocks.exif.empty() || !blocks.xmp.empty() || !blocks.iptc.empty())
        metadata.embedded = std::make_shared<const EmbeddedBlocks>(std::move(blocks));
}

bool SetTiffTags(TIFF *tiff, const SaveOptions &options)
{
    if (options.strip)
        return true;
    const ImageMetadata &metadata = options.metadata;
    double dpiX = 0, dpiY = 0;
    ResolutionToWrite(options, dpiX, dpiY);
    bool set = true;
    if (dpiX > 0 && dpiY > 0)
        set = TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpiX) &&
              TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpiY);
    // The orientation the pixels are stored in: 1 once they were turned
    // upright by it.
    if (set && metadata.orientation >= 1 && metadata.orientation <= 8)
        set = TIFFSetField(tiff, TIFFTAG_ORIENTATION, metadata.turnedUpright ? 1 : metadata.orientation) != 0;
    if (set && !metadata.profiles.empty())
        set = SetBytes(tiff, TIFFTAG_ICCPROFILE, metadata.profiles.front());
    const EmbeddedBlocks &blocks = metadata.blocks();
    set = set && SetBytes(tiff, TIFFTAG_XMLPACKET, blocks.xmp) && SetBytes(tiff, TIFFTAG_RICHTIFFIPTC, blocks.iptc);
    const std::string exif = ExifToWrite(metadata);
    if (!exif.empty())
        SetExifCameraTags(tiff, exif);
    // Its place, written once the first directory is: see WriteTiffExif.
    if (set && HasExifDirectory(exif))
        set = TIFFSetField(tiff, TIFFTAG_EXIFIFD, uint64_t(0)) != 0;
    return set;
}

bool WriteTiffExif(TIFF *tiff, const SaveOptions &options)
{
    const std::string exif = options.strip ? std::string() : ExifToWrite(options.metadata);
    if (!HasExifDirectory(exif))
        return true;
    uint64_t offset = 0;
    return WriteExifDirectory(tiff, exif, offset) && TIFFSetDirectory(tiff, 0) &&
           TIFFSetField(tiff, TIFFTAG_EXIFIFD, offset) && TIFFWriteDirectory(tiff);
}

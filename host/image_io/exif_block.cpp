/*
 * Parses an EXIF block into libexif's tree and answers from the entries of its first directory,
 * IFD 0. Each public function parses the block afresh, so no state passes from one call to the
 * next, and the tree is freed when its owning pointer leaves scope. An entry counts only if its
 * format and component count are the expected ones, because the values are then read straight from
 * its raw bytes. The edit changes the tree in memory and has libexif write out a new block.
 */
#include "image_io/exif_block.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <memory>

namespace {

struct ExifDataRelease {
    void operator()(ExifData *data) const { exif_data_unref(data); }
};
using ExifPointer = std::unique_ptr<ExifData, ExifDataRelease>;

// libexif reads a block with the JPEG's header in front of it.
ExifPointer Parse(const std::string &exif)
{
    // The header holds zero bytes, so its length is given; built from the bare literal, the string
    // would stop after "Exif".
    const std::string framed = std::string(kExifHeader, kExifHeaderBytes) + exif;
    ExifPointer data(exif_data_new());
    if (!data)
        return data;
    // Kept as the camera wrote it: no tags added, none dropped.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char *>(framed.data()),
                        static_cast<unsigned>(framed.size()));
    return data;
}

ExifEntry *OrientationEntry(ExifData *data)
{
    // The checks make sure that two bytes are there before a caller reads or overwrites them as a
    // short.
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    return entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components == 1 && entry->data != nullptr
               ? entry
               : nullptr;
}

// A positive rational of one component; 0 for anything else.
double RationalOf(ExifData *data, ExifTag tag)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
    if (entry == nullptr || entry->format != EXIF_FORMAT_RATIONAL || entry->components != 1 || entry->data == nullptr)
        return 0;
    const ExifRational value = exif_get_rational(entry->data, exif_data_get_byte_order(data));
    // Dividing as double keeps the fraction: 721/10 gives 72.1. A zero denominator yields 0, which
    // ResolutionInExif takes as no resolution.
    return value.denominator != 0 ? double(value.numerator) / value.denominator : 0;
}

// EXIF's resolution units: 2 inches (also when none is given), 3
// centimetres; 1, no absolute unit, gives only an aspect.
double DotsPerUnitToPerInch(ExifData *data)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_RESOLUTION_UNIT);
    if (entry == nullptr)
        return 1;
    if (entry->format != EXIF_FORMAT_SHORT || entry->components != 1 || entry->data == nullptr)
        return 0;
    switch (exif_get_short(entry->data, exif_data_get_byte_order(data))) {
    case 2:
        return 1;
    case 3:
        // An inch is 2.54 centimetres, so 100 dots per centimetre become 254 per inch.
        return 2.54;
    }
    return 0;
}

} // namespace

bool ResolutionInExif(const std::string &exif, double &dpiX, double &dpiY)
{
    const ExifPointer data = exif.empty() ? nullptr : Parse(exif);
    if (!data)
        return false;
    const double perInch = DotsPerUnitToPerInch(data.get());
    const double x = RationalOf(data.get(), EXIF_TAG_X_RESOLUTION) * perInch;
    const double y = RationalOf(data.get(), EXIF_TAG_Y_RESOLUTION) * perInch;
    // A missing value or a unit without absolute size arrives here as 0. Both axes must be
    // positive, and on failure the caller's variables stay untouched.
    if (x <= 0 || y <= 0)
        return false;
    dpiX = x;
    dpiY = y;
    return true;
}

int OrientationInExif(const std::string &exif)
{
    if (exif.empty())
        return 0;
    const ExifPointer data = Parse(exif);
    ExifEntry *entry = data ? OrientationEntry(data.get()) : nullptr;
    if (entry == nullptr)
        return 0;
    const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return orientation >= 1 && orientation <= 8 ? orientation : 0;
}

std::string ExifSayingUpright(const std::string &exif)
{
    const ExifPointer data = exif.empty() ? nullptr : Parse(exif);
    ExifEntry *entry = data ? OrientationEntry(data.get()) : nullptr;
    if (entry == nullptr)
        return exif;
    // The value is overwritten in place, in the block's own byte order, so the entry keeps its
    // size and format.
    exif_set_short(entry->data, exif_data_get_byte_order(data.get()), 1);
    unsigned char *saved = nullptr;
    unsigned size = 0;
    exif_data_save_data(data.get(), &saved, &size);
    // libexif hands over a malloc'd buffer, so free() releases it on both returns below.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(saved, &std::free);
    if (saved == nullptr || size <= kExifHeaderBytes)
        return exif;
    // libexif saves with the "Exif" header in front; cutting it off restores the form that the
    // caller passed in.
    return std::string(reinterpret_cast<const char *>(saved) + kExifHeaderBytes, size - kExifHeaderBytes);
}

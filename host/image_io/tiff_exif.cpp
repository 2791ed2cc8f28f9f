/*
 * Carries EXIF between TIFF directories and the raw block, kept without its header. ExifOfTiff
 * gathers the camera's texts, the orientation and the EXIF directory into a libexif tree and saves
 * it as little-endian bytes. The other way, Parse reads a block back into a tree, from which
 * SetExifCameraTags fills the current directory and WriteExifDirectory writes a directory of its
 * own. ValuesOf and SetFromEntry convert between libtiff's values in memory and EXIF's bytes, one
 * in each direction.
 */
#include "image_io/tiff_exif.h"

#include "image_io/exif_block.h"

#include <libexif/exif-data.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct ExifDataRelease {
    void operator()(ExifData *data) const { exif_data_unref(data); }
};
using ExifPointer = std::unique_ptr<ExifData, ExifDataRelease>;

// The camera's tags, which a TIFF keeps in its first directory and a JPEG
// in the EXIF block's: each a text.
const ExifTag kCameraTags[] = {EXIF_TAG_IMAGE_DESCRIPTION, EXIF_TAG_MAKE, EXIF_TAG_MODEL, EXIF_TAG_SOFTWARE,
                               EXIF_TAG_DATE_TIME,         EXIF_TAG_ARTIST, EXIF_TAG_COPYRIGHT};

// The options are cleared while the tree is still empty: libexif sets both on a new one, and
// loading would then drop tags it does not know and alter entries to suit the specification. Null
// when out of memory.
ExifPointer NewExif()
{
    ExifPointer data(exif_data_new());
    if (data) {
        exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
        exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    }
    return data;
}

ExifPointer Parse(const std::string &exif)
{
    ExifPointer data = NewExif();
    // The loader expects the header in front. It returns no result: a block it cannot read leaves
    // a tree without entries, not a null one. The byte order set by NewExif gives way to the
    // block's own.
    const std::string framed = std::string(kExifHeader, kExifHeaderBytes) + exif;
    if (data)
        exif_data_load_data(data.get(), reinterpret_cast<const unsigned char *>(framed.data()),
                            static_cast<unsigned>(framed.size()));
    return data;
}

void Add(ExifData *data, ExifIfd ifd, uint32_t tag, ExifFormat format, unsigned long components,
         const std::vector<unsigned char> &bytes)
{
    ExifMem *memory = exif_mem_new_default();
    ExifEntry *entry = exif_entry_new_mem(memory);
    if (entry != nullptr && !bytes.empty()) {
        entry->data = static_cast<unsigned char *>(exif_mem_alloc(memory, static_cast<ExifLong>(bytes.size())));
        if (entry->data != nullptr) {
            std::memcpy(entry->data, bytes.data(), bytes.size());
            entry->size = static_cast<unsigned>(bytes.size());
            entry->tag = static_cast<ExifTag>(tag);
            entry->format = format;
            entry->components = components;
            // The tree takes a reference of its own, so the one held here is dropped below in
            // either case; an entry that was not added goes then, with its bytes.
            exif_content_add_entry(data->ifd[ifd], entry);
        }
    }
    if (entry != nullptr)
        exif_entry_unref(entry);
    exif_mem_unref(memory);
}

// The nearest fraction with a denominator of at most a million, by
// continued fractions: 1/250 s stays 1/250.
void Fraction(double value, int64_t &numerator, int64_t &denominator)
{
    const bool negative = value < 0;
    double rest = std::fabs(value);
    // The last two convergents, p0/q0 and p1/q1. For 2.5 the first pass gives 2/1 and a rest of 2,
    // the second 5/2, and the loop ends as nothing is left.
    int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    for (int i = 0; i < 32; ++i) {
        const double whole = std::floor(rest);
        const int64_t p2 = static_cast<int64_t>(whole) * p1 + p0, q2 = static_cast<int64_t>(whole) * q1 + q0;
        // The limit also undoes float rounding: 0.004 held as a float is a little more than 1/250,
        // and the passes give 0/1, 1/249, 1/250; the next denominator would be about 21 million,
        // so 1/250 stands.
        if (q2 > 1000000 || p2 > 0xFFFFFFFFll)
            break;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        if (rest - whole < 1e-12)
            break;
        rest = 1 / (rest - whole);
    }
    numerator = negative ? -p1 : p1;
    denominator = q1 == 0 ? 1 : q1;
}

// The values libtiff gives for one field, as EXIF bytes of its type.
struct Values {
    ExifFormat format = EXIF_FORMAT_UNDEFINED;
    unsigned long count = 0;
    std::vector<unsigned char> bytes;
};

// The arguments of TIFFGetField depend on the field: a count and a pointer, a pointer alone, or
// room for the value itself. On false, `values` may be partly filled and is not to be used. It
// must come in empty, as the bytes are appended.
bool ValuesOf(TIFF *tiff, const TIFFField *field, Values &values)
{
    const uint32_t tag = TIFFFieldTag(field);
    const TIFFDataType type = TIFFFieldDataType(field);
    // The size of one value as libtiff hands it over, not as the file stores it: a rational comes
    // as a float or a double.
    const int size = TIFFFieldSetGetSize(field);
    void *data = nullptr;
    uint32_t count = 1;
    // One value is given in place, several through a pointer.
    union {
        uint8_t byte;
        uint16_t shortValue;
        uint32_t longValue;
        float single;
        double twice;
        uint64_t wide;
    } one = {};
    if (type == TIFF_ASCII) {
        char *text = nullptr;
        if (TIFFFieldPassCount(field)) {
            if (TIFFFieldSetGetCountSize(field) == 2) {
                uint16_t shortCount = 0;
                if (!TIFFGetField(tiff, tag, &shortCount, &text))
                    return false;
            } else if (!TIFFGetField(tiff, tag, &count, &text)) {
                return false;
            }
        } else if (!TIFFGetField(tiff, tag, &text)) {
            return false;
        }
        if (text == nullptr)
            return false;
        values.format = EXIF_FORMAT_ASCII;
        // The terminator is part of an EXIF text: "abc" is four bytes with a count of 4.
        values.bytes.assign(text, text + std::strlen(text) + 1);
        values.count = values.bytes.size();
        return true;
    }
    if (TIFFFieldPassCount(field)) {
        // The library writes the count through an untyped pointer, so the variable must be as wide
        // as the field says, two bytes or four.
        if (TIFFFieldSetGetCountSize(field) == 2) {
            uint16_t shortCount = 0;
            if (!TIFFGetField(tiff, tag, &shortCount, &data))
                return false;
            count = shortCount;
        } else if (!TIFFGetField(tiff, tag, &count, &data)) {
            return false;
        }
    } else if (TIFFFieldReadCount(field) > 1) {
        count = static_cast<uint32_t>(TIFFFieldReadCount(field));
        if (!TIFFGetField(tiff, tag, &data))
            return false;
    } else {
        if (!TIFFGetField(tiff, tag, &one))
            return false;
        data = &one;
    }
    if (data == nullptr || count == 0)
        return false;
    const ExifByteOrder order = EXIF_BYTE_ORDER_INTEL;
    values.count = count;
    // The types let through below have the same numbers in TIFF and in EXIF, so the cast needs no
    // table.
    values.format = static_cast<ExifFormat>(type);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char *at = static_cast<const unsigned char *>(data) + size_t(i) * size;
        unsigned char out[8] = {};
        size_t bytes = 0;
        switch (type) {
        case TIFF_BYTE:
        case TIFF_SBYTE:
        case TIFF_UNDEFINED:
            out[0] = *at, bytes = 1;
            break;
        case TIFF_SHORT:
        case TIFF_SSHORT: {
            uint16_t v;
            std::memcpy(&v, at, 2);
            exif_set_short(out, order, v), bytes = 2;
            break;
        }
        case TIFF_LONG:
        case TIFF_SLONG: {
            uint32_t v;
            std::memcpy(&v, at, 4);
            exif_set_long(out, order, v), bytes = 4;
            break;
        }
        case TIFF_RATIONAL:
        case TIFF_SRATIONAL: {
            double v;
            if (size == 4) {
                float f;
                std::memcpy(&f, at, 4);
                v = f;
            } else {
                std::memcpy(&v, at, 8);
            }
            int64_t numerator, denominator;
            // A float of 0.004 becomes 1 and 250, stored as 01 00 00 00 FA 00 00 00. An unsigned
            // rational has no room for a sign, so a negative value is stored as 0.
            Fraction(v, numerator, denominator);
            if (type == TIFF_RATIONAL)
                exif_set_rational(out, order, {ExifLong(numerator < 0 ? 0 : numerator), ExifLong(denominator)});
            else
                exif_set_srational(out, order, {ExifSLong(numerator), ExifSLong(denominator)});
            bytes = 8;
            break;
        }
        default:
            return false; // no EXIF tag is of the other types
        }
        values.bytes.insert(values.bytes.end(), out, out + bytes);
    }
    return true;
}

// An entry's values in the form libtiff's TIFFSetField takes for `field`:
// rationals as float or double, every other number as it is stored.
bool SetFromEntry(TIFF *tiff, const TIFFField *field, ExifEntry *entry, ExifByteOrder order)
{
    const uint32_t tag = TIFFFieldTag(field);
    const int size = TIFFFieldSetGetSize(field);
    const unsigned long count = entry->components;
    if (entry->format == EXIF_FORMAT_ASCII) {
        std::string text(reinterpret_cast<const char *>(entry->data), entry->size);
        text = text.c_str();
        return TIFFFieldDataType(field) == TIFF_ASCII && TIFFSetField(tiff, tag, text.c_str()) != 0;
    }
    const unsigned itemBytes = exif_format_get_size(entry->format);
    if (itemBytes == 0 || count == 0 || entry->size < itemBytes * count || size <= 0)
        return false;
    std::vector<unsigned char> packed(size_t(size) * count);
    for (unsigned long i = 0; i < count; ++i) {
        const unsigned char *at = entry->data + i * itemBytes;
        unsigned char *into = packed.data() + i * size_t(size);
        switch (entry->format) {
        case EXIF_FORMAT_BYTE:
        case EXIF_FORMAT_SBYTE:
        case EXIF_FORMAT_UNDEFINED:
            into[0] = *at;
            break;
        case EXIF_FORMAT_SHORT:
        case EXIF_FORMAT_SSHORT: {
            // The slots start as zero, so a SHORT for a field held in four bytes fills the low
            // half: 640 is stored as 80 02 00 00.
            const uint16_t v = exif_get_short(at, order);
            std::memcpy(into, &v, std::min(size, 2));
            break;
        }
        case EXIF_FORMAT_LONG:
        case EXIF_FORMAT_SLONG: {
            const uint32_t v = exif_get_long(at, order);
            std::memcpy(into, &v, std::min(size, 4));
            break;
        }
        case EXIF_FORMAT_RATIONAL:
        case EXIF_FORMAT_SRATIONAL: {
            double v = 0;
            if (entry->format == EXIF_FORMAT_RATIONAL) {
                const ExifRational r = exif_get_rational(at, order);
                // A zero denominator gives 0 in place of a division by zero.
                v = r.denominator != 0 ? double(r.numerator) / r.denominator : 0;
            } else {
                const ExifSRational r = exif_get_srational(at, order);
                v = r.denominator != 0 ? double(r.numerator) / r.denominator : 0;
            }
            if (size == 4) {
                const float f = static_cast<float>(v);
                std::memcpy(into, &f, 4);
            } else {
                std::memcpy(into, &v, 8);
            }
            break;
        }
        default:
            return false;
        }
    }
    if (TIFFFieldPassCount(field))
        return TIFFSetField(tiff, tag, static_cast<uint32_t>(count), packed.data()) != 0;
    // The library reads as many values as the field fixes without being told how many there are,
    // so an entry with another count is refused: three values for a field of four would be read
    // past their end.
    if (TIFFFieldWriteCount(field) > 1)
        return static_cast<unsigned long>(TIFFFieldWriteCount(field)) == count && TIFFSetField(tiff, tag, packed.data()) != 0;
    // One value, given as the C call's arguments are promoted.
    const unsigned char *v = packed.data();
    switch (TIFFFieldDataType(field)) {
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL: {
        double d;
        if (size == 4) {
            float f;
            std::memcpy(&f, v, 4);
            d = f;
        } else {
            std::memcpy(&d, v, 8);
        }
        return TIFFSetField(tiff, tag, d) != 0;
    }
    case TIFF_SHORT:
    case TIFF_SSHORT: {
        uint16_t s;
        std::memcpy(&s, v, 2);
        return TIFFSetField(tiff, tag, int(s)) != 0;
    }
    case TIFF_LONG:
    case TIFF_SLONG: {
        uint32_t l;
        std::memcpy(&l, v, 4);
        return TIFFSetField(tiff, tag, l) != 0;
    }
    case TIFF_BYTE:
    case TIFF_SBYTE:
    case TIFF_UNDEFINED:
        return TIFFSetField(tiff, tag, int(v[0])) != 0;
    default:
        return false;
    }
}

} // namespace

// `exifReader` is to be a second handle on the same file: reading the EXIF directory replaces the
// handle's current one, and `tiff` stays at its picture. It may be null, which leaves that
// directory out.
std::string ExifOfTiff(TIFF *tiff, TIFF *exifReader)
{
    ExifPointer data = NewExif();
    if (!data)
        return {};
    bool any = false;
    for (const ExifTag tag : kCameraTags) {
        char *text = nullptr;
        // These tags have the same numbers in TIFF and in EXIF, so one constant serves both
        // libraries.
        if (TIFFGetField(tiff, tag, &text) && text != nullptr && *text != '\0') {
            Add(data.get(), EXIF_IFD_0, tag, EXIF_FORMAT_ASCII, std::strlen(text) + 1,
                std::vector<unsigned char>(text, text + std::strlen(text) + 1));
            any = true;
        }
    }
    uint16_t orientation = 0;
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation)) {
        std::vector<unsigned char> bytes(2);
        exif_set_short(bytes.data(), EXIF_BYTE_ORDER_INTEL, orientation);
        Add(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT, 1, bytes);
        // A JPEG or PNG made from the picture shows it the same way up;
        // orientation 1 alone needs no block, being what none says.
        any = any || orientation != 1;
    }
    uint64_t place = 0;
    if (exifReader != nullptr && TIFFGetField(tiff, TIFFTAG_EXIFIFD, &place) && place != 0 &&
        TIFFReadEXIFDirectory(exifReader, place)) {
        const int count = TIFFGetTagListCount(exifReader);
        for (int i = 0; i < count; ++i) {
            const uint32_t tag = TIFFGetTagListEntry(exifReader, i);
            const TIFFField *field = TIFFFieldWithTag(exifReader, tag);
            Values values;
            if (field != nullptr && ValuesOf(exifReader, field, values)) {
                Add(data.get(), EXIF_IFD_EXIF, tag, values.format, values.count, values.bytes);
                any = true;
            }
        }
    }
    if (!any)
        return {};
    unsigned char *saved = nullptr;
    unsigned int size = 0;
    // The saved bytes start with the header, which is taken off here and put back by Parse. When
    // saving fails, `saved` stays null and the result is empty. The library allocates from the C
    // heap by default, hence the plain free.
    exif_data_save_data(data.get(), &saved, &size);
    std::string block;
    if (saved != nullptr && size > kExifHeaderBytes)
        block.assign(reinterpret_cast<const char *>(saved) + kExifHeaderBytes, size - kExifHeaderBytes);
    std::free(saved);
    return block;
}

// Works on the directory that is current in `tiff`. The orientation is not among these tags, so it
// is not set here.
void SetExifCameraTags(TIFF *tiff, const std::string &exif)
{
    ExifPointer data = Parse(exif);
    if (!data)
        return;
    for (const ExifTag tag : kCameraTags) {
        ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
        if (entry != nullptr && entry->format == EXIF_FORMAT_ASCII && entry->data != nullptr) {
            // The size bounds the copy and the first null ends it, so a text of nulls alone counts
            // as empty and sets nothing.
            const std::string text = std::string(reinterpret_cast<const char *>(entry->data), entry->size).c_str();
            if (!text.empty())
                TIFFSetField(tiff, tag, text.c_str());
        }
    }
}

bool HasExifDirectory(const std::string &exif)
{
    ExifPointer data = Parse(exif);
    return data && data->ifd[EXIF_IFD_EXIF]->count != 0;
}

// Makes the EXIF directory the current one in `tiff`, so the picture's own has to be written
// before, or its unsaved tags are lost. `offset` gets the place of the new directory; entering it
// in the picture's EXIFIFD tag is left to the caller.
bool WriteExifDirectory(TIFF *tiff, const std::string &exif, uint64_t &offset)
{
    ExifPointer data = Parse(exif);
    // Zero is success for this call, where TIFFWriteCustomDirectory below gives nonzero.
    if (!data || TIFFCreateEXIFDirectory(tiff) != 0)
        return false;
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    ExifContent *content = data->ifd[EXIF_IFD_EXIF];
    for (unsigned i = 0; i < content->count; ++i) {
        ExifEntry *entry = content->entries[i];
        // Looked up after the directory is created, as that is what gives the handle the EXIF
        // fields.
        const TIFFField *field = TIFFFindField(tiff, entry->tag, TIFF_ANY);
        // A tag libtiff does not know, or holds otherwise, is left out.
        if (field != nullptr && entry->data != nullptr)
            SetFromEntry(tiff, field, entry, order);
    }
    return TIFFWriteCustomDirectory(tiff, &offset) != 0;
}

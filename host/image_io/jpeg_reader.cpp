/*
 * Decodes a JPEG into a bitmap section and collects its metadata. LoadJpeg drives the guarded
 * library calls in order, while the library calls back into ReadMore for bytes and Warn for
 * messages, both sharing one Reading. KeepMetadata has to copy the saved markers before decoding
 * finishes. Rows then go straight into the section, except CMYK rows, which pass through
 * CmykToBgr. The result is handed over only once the whole file has decoded without damage, so a
 * failed load leaves the LoadedImage as it was.
 */
#include "image_io/jpeg_reader.h"

#include "image_io/declared_size.h"
#include "image_io/exif_block.h"
#include "image_io/iptc_resource.h"
#include "image_io/jpeg_guard.h"
#include "image_io/section_view.h"

#include <cstring>
#include <vector>

namespace {

// The terminating zero is part of both signatures, so they are compared and skipped with sizeof,
// not strlen.
const char kXmpHeader[] = "http://ns.adobe.com/xap/1.0/";
const char kIccHeader[] = "ICC_PROFILE";

// Where the decoder reads from, and what it said on the way.
struct Reading {
    const ImageSource *source = nullptr;
    // Position of the first byte not yet given to the decoder.
    uint64_t offset = 0;
    std::vector<std::string> warnings; // as the library words them
    std::string damage;                // the first warning of damage
};

extern "C" size_t ReadMore(void *context, unsigned char *buffer, size_t capacity)
{
    auto *reading = static_cast<Reading *>(context);
    // The smaller size is picked in 64 bits before narrowing. A source of 100000 bytes read
    // through a 65536-byte buffer gives 65536, then 34464, then 0. A failed read also returns 0,
    // so the decoder takes it for the end of the data and a damage warning follows.
    const uint64_t left = reading->source->size() - reading->offset;
    const size_t count = static_cast<size_t>(left < capacity ? left : capacity);
    if (count == 0 || !reading->source->ReadAt(reading->offset, buffer, count))
        return 0;
    reading->offset += count;
    return count;
}

extern "C" void Warn(void *context, const char *message, int damage)
{
    auto *reading = static_cast<Reading *>(context);
    // Only the first damage message is kept, for the error text; later ones tend to follow from
    // it. Harmless warnings are all kept and become notes if the load succeeds.
    if (damage && reading->damage.empty())
        reading->damage = message;
    else if (!damage)
        reading->warnings.push_back(message);
}

// The decoder and its error manager, destroyed together.
struct Decoder {
    jpeg_decompress_struct info = {};
    KelJpegErrors errors = {};
    // Set only after a successful create, so that the destructor does not destroy a struct the
    // library never set up.
    bool created = false;
    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

bool StartsWith(const jpeg_saved_marker_ptr marker, const char *header, size_t bytes)
{
    // The length is tested first, so a short marker is never compared past its end.
    return marker->data_length >= bytes && std::memcmp(marker->data, header, bytes) == 0;
}

// An ICC profile may span several APP2 markers, each giving its place in
// the sequence and the count.
std::string ProfileOf(jpeg_decompress_struct &info)
{
    // The signature's 12 bytes, then one byte for the place and one for the count: the profile
    // data starts at byte 14.
    const size_t header = sizeof(kIccHeader) + 2;
    std::vector<std::string> parts;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 2 || marker->data_length < header ||
            !StartsWith(marker, kIccHeader, sizeof(kIccHeader)))
            continue;
        const unsigned place = marker->data[sizeof(kIccHeader)];
        const unsigned count = marker->data[sizeof(kIccHeader) + 1];
        // Places count from 1, and every marker must give the same count; otherwise the whole
        // profile is dropped.
        if (place == 0 || count == 0 || place > count || (!parts.empty() && parts.size() != count))
            return {};
        parts.resize(count);
        // Stored by place, so the markers may come in any order; a repeated place replaces the
        // earlier part.
        parts[place - 1].assign(reinterpret_cast<const char *>(marker->data) + header, marker->data_length - header);
    }
    std::string profile;
    for (const std::string &part : parts) {
        // An empty part is one that never came: with a count of 3 and only places 1 and 3 seen, no
        // profile is returned rather than one with a hole.
        if (part.empty())
            return {};
        profile += part;
    }
    return profile;
}

void KeepMetadata(jpeg_decompress_struct &info, ImageMetadata &metadata)
{
    EmbeddedBlocks blocks;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        const char *data = reinterpret_cast<const char *>(marker->data);
        // The first block found of each kind wins. An APP13 marker without IPTC leaves the block
        // empty, so the next one is tried.
        if (marker->marker == JPEG_APP0 + 13 && blocks.iptc.empty())
            blocks.iptc = IptcInImageResources(std::string(data, marker->data_length));
        if (marker->marker != JPEG_APP0 + 1)
            continue;
        // EXIF and XMP share APP1 and are told apart by their signatures, which are not stored
        // with the blocks.
        if (blocks.exif.empty() && StartsWith(marker, kExifHeader, kExifHeaderBytes))
            blocks.exif.assign(data + kExifHeaderBytes, marker->data_length - kExifHeaderBytes);
        else if (blocks.xmp.empty() && StartsWith(marker, kXmpHeader, sizeof(kXmpHeader)))
            blocks.xmp.assign(data + sizeof(kXmpHeader), marker->data_length - sizeof(kXmpHeader));
    }
    const std::string profile = ProfileOf(info);
    if (!profile.empty())
        metadata.profiles.push_back(profile);
    if (info.saw_JFIF_marker && info.X_density != 0 && info.Y_density != 0 && info.density_unit != 0) {
        // Unit 2 is dots per centimetre: 118 becomes 299.72 per inch. Unit 0 gives only an aspect
        // ratio and is left to the EXIF branch.
        const double perInch = info.density_unit == 2 ? 2.54 : 1.0;
        metadata.dpiX = info.X_density * perInch;
        metadata.dpiY = info.Y_density * perInch;
    } else {
        // A camera's JPEG often has no JFIF header, or one that gives only
        // the pixels' aspect, and says its resolution in the EXIF alone.
        ResolutionInExif(blocks.exif, metadata.dpiX, metadata.dpiY);
    }
    // Must come before the blocks are moved into the metadata below.
    metadata.orientation = OrientationInExif(blocks.exif);
    if (!blocks.exif.empty() || !blocks.xmp.empty() || !blocks.iptc.empty())
        metadata.embedded = std::make_shared<const EmbeddedBlocks>(std::move(blocks));
}

// CMYK as Adobe's programs write it is stored inverted (255: no ink),
// which their APP14 marker says; without it, 255 is full ink.
void CmykToBgr(const BYTE *cmyk, int width, bool inverted, BYTE *bgr)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        // From here each value is the light left by an ink, 255 for no ink, whichever way the file
        // stores it.
        const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0];
        const unsigned m = inverted ? cmyk[1] : 255u - cmyk[1];
        const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2];
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        // Multiplies the light left by the colour ink and by black, adding 127 to round to
        // nearest: 128 and 128 give (16384 + 127) / 255 = 64.
        bgr[0] = static_cast<BYTE>((y * k + 127) / 255);
        bgr[1] = static_cast<BYTE>((m * k + 127) / 255);
        bgr[2] = static_cast<BYTE>((c * k + 127) / 255);
    }
}

std::string Damaged(const ImageSource &source, const std::string &why)
{
    return "cannot decode the pixels of '" + source.name() + "': the file is damaged or truncated (" + why + ")";
}

} // namespace

bool LoadJpeg(const ImageSource &source, LoadedImage &loaded, std::string &error, std::vector<std::string> &notes)
{
    if (!HoldsDeclaredPixels(source, error))
        return false;
    Reading reading;
    reading.source = &source;
    std::vector<unsigned char> buffer(64 * 1024);
    Decoder decoder;
    // Set before the create call, which needs an error manager. The decoder is declared after the
    // Reading and the buffer, so it is destroyed before them.
    decoder.info.err = kel_jpeg_errors(&decoder.errors, Warn, &reading);
    decoder.created = kel_jpeg_create_decompress(&decoder.info) != 0;
    if (!decoder.created || !kel_jpeg_read_header(&decoder.info, ReadMore, &reading, buffer.data(), buffer.size())) {
        error = "'" + source.name() + "' cannot be read: the file is damaged or truncated (" +
                decoder.errors.message + ")";
        return false;
    }
    jpeg_decompress_struct &info = decoder.info;
    // The saved markers go with the picture's memory when decoding ends.
    ImageMetadata metadata;
    KeepMetadata(info, metadata);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool grey = info.num_components == 1;
    // CMYK is tested first; YCCK is also asked for as CMYK, since the library does not turn either
    // into BGR.
    info.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // Checked before decompression starts, which is where the library allocates its working
    // memory.
    if (info.image_width > kMaxImageSide || info.image_height > kMaxImageSide) {
        error = "'" + source.name() + "': width and height must be 1 to 65536 pixels";
        return false;
    }
    if (!kel_jpeg_start_decompress(&info)) {
        error = Damaged(source, decoder.errors.message);
        return false;
    }
    std::vector<RGBQUAD> colors;
    // Stays empty for a colour picture, which then gets neither a colour table nor a palette.
    for (unsigned level = 0; grey && level < 256; ++level)
        colors.push_back({BYTE(level), BYTE(level), BYTE(level), 0});
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    BitmapObject image = CreateSection(width, height, grey ? 8 : 24, nullptr, colors.data(),
                                       static_cast<unsigned>(colors.size()), error);
    SectionView view;
    if (!image || !ViewSection(image.get(), view))
        return false;
    // A CMYK pixel takes four bytes and the section's only three, so these rows need a buffer of
    // their own: 400 bytes for a width of 100.
    std::vector<BYTE> cmykRow(cmyk ? static_cast<size_t>(width) * 4 : 0);
    for (int y = 0; y < height; ++y) {
        BYTE *row = view.pictureRow(y);
        if (!kel_jpeg_read_row(&info, cmyk ? cmykRow.data() : row)) {
            error = Damaged(source, decoder.errors.message);
            return false;
        }
        if (cmyk)
            CmykToBgr(cmykRow.data(), width, info.saw_Adobe_marker != 0, row);
        // Stops at the first damage, since the library would fill the remaining rows with invented
        // pixels.
        if (decoder.errors.damage != 0)
            break;
    }
    // Skipped after damage, because finishing with rows unread would be an error and hide the real
    // reason.
    if (decoder.errors.damage == 0 && !kel_jpeg_finish_decompress(&info)) {
        error = Damaged(source, decoder.errors.message);
        return false;
    }
    // Tested again after the finish call, which may itself find that the data ends too soon.
    if (decoder.errors.damage != 0) {
        error = Damaged(source, reading.damage);
        return false;
    }
    if (!TakeImage(std::move(image), colors, false, source.name(), loaded, error))
        return false;
    loaded.metadata = std::move(metadata);
    for (const std::string &warning : reading.warnings)
        notes.push_back("'" + source.name() + "': " + warning);
    return true;
}

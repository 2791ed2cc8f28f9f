/*
 * Encodes a section as a JPEG into a stream. SaveJpeg sets up the encoder, starts it, writes the
 * metadata markers and then the rows; the library hands full buffers to WriteOut as it goes. Rows
 * are passed as stored where the layout allows, or converted by GreyRow or ToBgrRow into one
 * reused row. A single flag carries success through the steps, so the first failure skips the rest
 * and its message is the one reported.
 */
#include "image_io/jpeg_writer.h"

#include "image_io/bgr_rows.h"
#include "image_io/exif_block.h"
#include "image_io/iptc_resource.h"
#include "image_io/jpeg_guard.h"
#include "image_io/metadata_blocks.h"
#include "image_io/packed_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char kXmpHeader[] = "http://ns.adobe.com/xap/1.0/";
const char kIccHeader[] = "ICC_PROFILE";
// The most a marker's data can hold, less the ICC header and sequence.
const size_t kIccChunkBytes = 65533 - sizeof(kIccHeader) - 2;

struct Writing {
    IStream *stream = nullptr;
};

extern "C" int WriteOut(void *context, const unsigned char *bytes, size_t count)
{
    auto *writing = static_cast<Writing *>(context);
    ULONG written = 0;
    // A stream may report success after taking fewer bytes, so the count is compared as well. The
    // cast fits, as no more than the 64 KB buffer is written at once.
    return SUCCEEDED(writing->stream->Write(bytes, static_cast<ULONG>(count), &written)) && written == count;
}

struct Encoder {
    jpeg_compress_struct info = {};
    KelJpegErrors errors = {};
    bool created = false;
    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&info);
    }
};

// Whether every colour of the palette is a grey, so that the picture is
// written as a grey JPEG.
bool IsGreyPalette(const SectionView &view)
{
    // Deeper pictures are not scanned for grey pixels; they are written as colour whatever they
    // hold.
    return view.bitsPerPixel <= 8 && std::all_of(view.colors.begin(), view.colors.end(), [](const RGBQUAD &c) {
               return c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue;
           });
}

void GreyRow(const SectionView &view, int y, BYTE *out)
{
    const BYTE *row = view.pictureRow(y);
    for (int x = 0; x < view.width; ++x) {
        const unsigned index = PackedValue(row, view.bitsPerPixel, x);
        // Takes the red value, as all three are equal in a grey palette. An index beyond the
        // palette becomes black instead of reading past its end.
        out[x] = index < view.colors.size() ? view.colors[index].rgbRed : 0;
    }
}

void SetDensity(jpeg_compress_struct &info, const SaveOptions &options)
{
    const ImageMetadata &metadata = options.metadata;
    if (options.strip || metadata.dpiX <= 0 || metadata.dpiY <= 0)
        return; // jpeg_set_defaults's: no unit, square pixels
    // Unit 1 is dots per inch. The fields hold 16 bits, so 299.72 is stored as 300 and anything
    // above 65535 as 65535.
    info.density_unit = 1;
    info.X_density = static_cast<UINT16>(std::min(65535.0, std::round(metadata.dpiX)));
    info.Y_density = static_cast<UINT16>(std::min(65535.0, std::round(metadata.dpiY)));
}

bool WriteMarker(jpeg_compress_struct &info, int marker, const char *header, size_t headerBytes,
                 const std::string &body)
{
    // The header and body must go out in one call, since each call makes a marker of its own.
    // Callers keep the total within 65533 bytes, what a marker's 16-bit length leaves after
    // counting its own two bytes.
    std::string data(header, headerBytes);
    data += body;
    return kel_jpeg_write_marker(&info, marker, reinterpret_cast<const unsigned char *>(data.data()),
                                 static_cast<unsigned>(data.size())) != 0;
}

// EXIF, XMP, IPTC and the colour profile, each where a reader looks for it; a
// piece too large for its marker is noted instead.
bool WriteMetadataMarkers(jpeg_compress_struct &info, const SaveOptions &options, const std::string &output,
                          std::vector<std::string> &notes)
{
    // False from here on means that the library failed; a piece too large only adds a note and the
    // next one is tried.
    if (options.strip)
        return true;
    const ImageMetadata &metadata = options.metadata;
    const std::string exif = ExifToWrite(metadata);
    if (exif.size() + kExifHeaderBytes > 65533)
        notes.push_back("'" + output + "' keeps no EXIF: the input's is larger than a JPEG marker can hold");
    else if (!exif.empty() && !WriteMarker(info, JPEG_APP0 + 1, kExifHeader, kExifHeaderBytes, exif))
        return false;
    const std::string &xmp = metadata.blocks().xmp;
    // The signature takes 29 bytes with its terminating zero, which leaves 65504 for the XMP.
    if (xmp.size() + sizeof(kXmpHeader) > 65533)
        notes.push_back("'" + output + "' keeps no XMP: the input's is larger than a JPEG marker can hold");
    else if (!xmp.empty() && !WriteMarker(info, JPEG_APP0 + 1, kXmpHeader, sizeof(kXmpHeader), xmp))
        return false;
    const std::string &iptc = metadata.blocks().iptc;
    const std::string resources = iptc.empty() ? std::string() : ImageResourcesOfIptc(iptc);
    // The resources already begin with their own signature, so they are passed as the header with
    // an empty body.
    if (resources.size() > 65533)
        notes.push_back("'" + output + "' keeps no IPTC: the input's is larger than a JPEG marker can hold");
    else if (!resources.empty() && !WriteMarker(info, JPEG_APP0 + 13, resources.data(), resources.size(), ""))
        return false;
    if (metadata.profiles.empty())
        return true;
    const std::string &profile = metadata.profiles.front();
    // Rounds up: 100000 bytes need (100000 + 65518) / 65519 = 2 markers, the second holding 34481
    // bytes.
    const size_t count = (profile.size() + kIccChunkBytes - 1) / kIccChunkBytes;
    // The place and the count are one byte each, so 255 markers are the limit.
    if (count > 255) {
        notes.push_back("'" + output + "' keeps no colour profile: the input's is larger than a JPEG can hold");
        return true;
    }
    for (size_t i = 0; i < count; ++i) {
        char header[sizeof(kIccHeader) + 2];
        std::memcpy(header, kIccHeader, sizeof(kIccHeader));
        // Places count from 1, as ProfileOf in the reader expects.
        header[sizeof(kIccHeader)] = static_cast<char>(i + 1);
        header[sizeof(kIccHeader) + 1] = static_cast<char>(count);
        if (!WriteMarker(info, JPEG_APP0 + 2, header, sizeof(header), profile.substr(i * kIccChunkBytes, kIccChunkBytes)))
            return false;
    }
    return true;
}

} // namespace

bool SaveJpeg(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
              std::string &error, std::vector<std::string> &notes)
{
    // Declared before the encoder, like the buffer, so that both outlive it.
    Writing writing{stream};
    std::vector<unsigned char> buffer(64 * 1024);
    Encoder encoder;
    jpeg_compress_struct &info = encoder.info;
    info.err = kel_jpeg_errors(&encoder.errors, nullptr, nullptr);
    encoder.created = kel_jpeg_create_compress(&info) != 0;
    const bool grey = IsGreyPalette(view);
    // Rows go in as the section holds them where the library takes that
    // layout, and are converted one at a time otherwise.
    const bool asStored = view.bitsPerPixel == 24 || (view.bitsPerPixel == 32 && !view.bitFields);
    // These fields must follow the create call, which clears the struct, and come before the
    // defaults, which depend on the colour space.
    info.image_width = static_cast<JDIMENSION>(view.width);
    info.image_height = static_cast<JDIMENSION>(view.height);
    info.input_components = grey ? 1 : asStored && view.bitsPerPixel == 32 ? 4 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : asStored && view.bitsPerPixel == 32 ? JCS_EXT_BGRX : JCS_EXT_BGR;
    bool done = encoder.created && kel_jpeg_set_defaults(&info) && kel_jpeg_set_quality(&info, options.quality);
    // The defaults give the first component, the brightness, factors of 2 x 2 against 1 x 1 for
    // the colour ones; making it 1 x 1 keeps colour at full resolution. comp_info exists only once
    // the defaults have been set, hence the test of done.
    if (done && !grey && options.quality >= 90)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    // After the defaults, which reset the density, and before the start, which writes it into the
    // file header.
    SetDensity(info, options);
    done = done && kel_jpeg_start_compress(&info, WriteOut, &writing, buffer.data(), buffer.size()) &&
           WriteMetadataMarkers(info, options, output, notes);
    // Three bytes a pixel suit a BGR row; a grey one uses only the first third.
    std::vector<BYTE> row(asStored ? 0 : static_cast<size_t>(view.width) * 3);
    for (int y = 0; done && y < view.height; ++y) {
        if (asStored) {
            done = kel_jpeg_write_row(&info, view.pictureRow(y));
            continue;
        }
        if (grey)
            GreyRow(view, y, row.data());
        else
            ToBgrRow(view, y, row.data());
        done = kel_jpeg_write_row(&info, row.data());
    }
    // The last partly filled buffer is written here, so success is not known before this returns.
    done = done && kel_jpeg_finish_compress(&info);
    if (!done) {
        error = std::string("the JPEG library failed (") + encoder.errors.message + ")";
        return false;
    }
    NoteBlocksNotCopied(options, output, notes);
    return true;
}

/*
 * Encodes a section as WebP and writes the result to a stream. SaveWebp checks the size, sets up
 * the encoder, and has Import copy the pixels into libwebp's picture, which WebPEncode turns into
 * a bitstream in memory. If there is metadata to keep, Assemble wraps that bitstream in a
 * container with the extra chunks; otherwise the bitstream is the file. Nothing reaches the stream
 * before encoding and assembly have succeeded, so a failure there leaves it untouched. The notes
 * about metadata left out are added only after the write.
 */
#include "image_io/webp_writer.h"

#include "image_io/bgr_rows.h"
#include "image_io/exif_block.h"
#include "image_io/metadata_blocks.h"
#include "image_io/metadata_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

namespace {

const int kMaxWebpSide = WEBP_MAX_DIMENSION;

// The picture libwebp encodes from, and its output, freed together.
struct Encoding {
    WebPPicture picture = {};
    WebPMemoryWriter output = {};
    Encoding()
    {
        WebPPictureInit(&picture);
        WebPMemoryWriterInit(&output);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &output;
    }
    ~Encoding()
    {
        WebPPictureFree(&picture);
        WebPMemoryWriterClear(&output);
    }
    // A copy's picture would still write through custom_ptr into the first object's output, and
    // both would free the same memory.
    Encoding(const Encoding &) = delete;
    Encoding &operator=(const Encoding &) = delete;
};

struct MuxDelete {
    void operator()(WebPMux *mux) const { WebPMuxDelete(mux); }
};

// The section's pixels into the picture: 24-bit, and 32-bit with or without
// alpha, straight from its rows (bottom-up, so from the top row upwards);
// every other kind by way of 8-bit colour rows, with the palette's
// transparency as alpha.
bool Import(const SectionView &view, const SaveOptions &options, WebPPicture &picture)
{
    // A bottom-up section keeps its top row last in memory, so libwebp starts there and steps back
    // one stride for each row.
    const int upwards = -static_cast<int>(view.stride);
    const BYTE *top = view.pictureRow(0);
    const int stride = view.topDown ? static_cast<int>(view.stride) : upwards;
    if (view.bitsPerPixel == 24)
        return WebPPictureImportBGR(&picture, top, stride) != 0;
    if (view.bitsPerPixel == 32 && !view.bitFields)
        return (options.alpha ? WebPPictureImportBGRA(&picture, top, stride)
                              : WebPPictureImportBGRX(&picture, top, stride)) != 0;
    // Stays empty for 16-bit and bit-field pictures and for palettes without transparency to
    // write; the pixels then go out as three channels, built in place without the `bgr` row.
    const std::vector<BYTE> alpha = view.bitsPerPixel <= 8 ? PaletteAlphaToWrite(view, options) : std::vector<BYTE>();
    const size_t channels = alpha.empty() ? 3 : 4;
    std::vector<BYTE> pixels(static_cast<size_t>(view.width) * view.height * channels);
    std::vector<BYTE> bgr(static_cast<size_t>(view.width) * 3);
    for (int y = 0; y < view.height; ++y) {
        BYTE *out = pixels.data() + static_cast<size_t>(y) * view.width * channels;
        ToBgrRow(view, y, alpha.empty() ? out : bgr.data());
        if (alpha.empty())
            continue;
        const BYTE *row = view.pictureRow(y);
        const int bits = view.bitsPerPixel;
        for (int x = 0; x < view.width; ++x) {
            // Pixels narrower than a byte are packed from the high bits down. At 4 bits, x = 3
            // lies in byte 12 / 8 = 1, shifted by 8 - 4 - 4 = 0: the low half. At 1 bit, x = 10 is
            // in byte 1, shifted by 5. The mask then drops the neighbours to the left.
            const unsigned index = bits == 8 ? row[x] : (row[x * bits / 8] >> (8 - bits - x * bits % 8)) & ((1u << bits) - 1);
            out[4 * x] = bgr[3 * x], out[4 * x + 1] = bgr[3 * x + 1], out[4 * x + 2] = bgr[3 * x + 2];
            // An index past the end of the opacity list counts as opaque.
            out[4 * x + 3] = index < alpha.size() ? alpha[index] : 0xFF;
        }
    }
    // The import copies the pixels into the picture, so the buffers here may go when the function
    // returns.
    const int rowBytes = view.width * static_cast<int>(channels);
    return (alpha.empty() ? WebPPictureImportBGR(&picture, pixels.data(), rowBytes)
                          : WebPPictureImportBGRA(&picture, pixels.data(), rowBytes)) != 0;
}

const char *EncodeErrorText(WebPEncodingError code)
{
    switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return "not enough memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return "a WebP is at most 16383 pixels wide and high";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        return "the picture is too large for a lossy WebP's partitions";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
        return "the file would pass 4 GB";
    default:
        return "cannot encode the picture";
    }
}

// The container's chunks: the bitstream, and the profile, EXIF and XMP the
// input had; false when libwebpmux fails.
bool Assemble(const WebPMemoryWriter &bitstream, const SaveOptions &options, WebPData &file)
{
    const std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxNew());
    const WebPData image = {bitstream.mem, bitstream.size};
    // The 0 means the mux refers to the bitstream without copying it, so the encoder's output must
    // outlive the mux.
    if (!mux || WebPMuxSetImage(mux.get(), &image, 0) != WEBP_MUX_OK)
        return false;
    const ImageMetadata &metadata = options.metadata;
    const std::string exif = ExifToWrite(metadata);
    const auto set = [&mux](const char *fourcc, const std::string &body) {
        const WebPData chunk = {reinterpret_cast<const uint8_t *>(body.data()), body.size()};
        // An empty body counts as success and adds no chunk. The 1 makes the mux copy the body,
        // which the profile needs: its string may be a temporary that is gone after the call.
        return body.empty() || WebPMuxSetChunk(mux.get(), fourcc, &chunk, 1) == WEBP_MUX_OK;
    };
    if (!set("ICCP", metadata.profiles.empty() ? std::string() : metadata.profiles.front()) || !set("EXIF", exif) ||
        !set("XMP ", metadata.blocks().xmp))
        return false;
    // libwebpmux allocates the assembled file, and the caller has to release it with
    // WebPDataClear.
    return WebPMuxAssemble(mux.get(), &file) == WEBP_MUX_OK;
}

bool WriteAll(IStream *stream, const uint8_t *bytes, size_t size)
{
    while (size != 0) {
        // Write takes a 32-bit count, so large files go in parts of at most 1 GB: 2.5 GB becomes
        // 1, 1 and 0.5. A part written short counts as a failure and is not retried.
        const ULONG part = static_cast<ULONG>(size < 0x40000000u ? size : 0x40000000u);
        ULONG written = 0;
        if (FAILED(stream->Write(bytes, part, &written)) || written != part)
            return false;
        bytes += part;
        size -= part;
    }
    return true;
}

// A resolution that only the EXIF could carry, when the EXIF written does
// not give it.
void NoteNoResolution(const SaveOptions &options, const std::string &output, std::vector<std::string> &notes)
{
    double dpiX = 0;
    double dpiY = 0;
    ResolutionToWrite(options, dpiX, dpiY);
    double exifX = 0;
    double exifY = 0;
    if (dpiX > 0 && dpiY > 0 && !ResolutionInExif(options.metadata.blocks().exif, exifX, exifY))
        notes.push_back("'" + output + "' keeps no resolution: a WebP file holds one only in its EXIF, and the "
                                       "input had none there");
}

} // namespace

bool SaveWebp(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
              std::string &error, std::vector<std::string> &notes)
{
    if (view.width > kMaxWebpSide || view.height > kMaxWebpSide) {
        error = "a WebP is at most 16383 pixels wide and high";
        return false;
    }
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        error = "the WebP library is not the one kelhost was built with";
        return false;
    }
    // Lossless, libwebp's quality is its effort: its own default stands.
    config.lossless = options.lossless ? 1 : 0;
    // Without this libwebp may change the colour under fully transparent pixels, even in lossless
    // mode.
    config.exact = options.lossless ? 1 : 0;
    if (!options.lossless)
        config.quality = static_cast<float>(options.quality);
    Encoding encoding;
    // Size and colour mode have to be set before Import, because libwebp allocates and converts by
    // them: ARGB for lossless, YUV for lossy.
    encoding.picture.width = view.width;
    encoding.picture.height = view.height;
    encoding.picture.use_argb = config.lossless;
    if (!Import(view, options, encoding.picture)) {
        error = "the WebP library failed (not enough memory)";
        return false;
    }
    if (!WebPEncode(&config, &encoding.picture)) {
        error = std::string("the WebP library failed (") + EncodeErrorText(encoding.picture.error_code) + ")";
        return false;
    }
    const bool keeps = !options.strip && (!options.metadata.profiles.empty() || !options.metadata.blocks().exif.empty() ||
                                          !options.metadata.blocks().xmp.empty());
    // Borrowed from `encoding`, which frees it. Only `assembled` is cleared below, and when
    // nothing was assembled it is still empty and clearing it does nothing.
    WebPData file = {encoding.output.mem, encoding.output.size};
    WebPData assembled = {};
    if (keeps && !Assemble(encoding.output, options, assembled)) {
        error = "the WebP library failed (cannot add the metadata chunks)";
        return false;
    }
    if (keeps)
        file = assembled;
    const bool written = WriteAll(stream, file.bytes, file.size);
    WebPDataClear(&assembled);
    if (!written) {
        error = "the file could not be written whole";
        return false;
    }
    if (!options.strip)
        NoteNoResolution(options, output, notes);
    NoteBlocksNotCopied(options, output, notes);
    return true;
}

/*
 * Turns a WebP file into a 24-bit or 32-bit section with its metadata. LoadWebp gets the whole
 * file as one block of memory, has the demuxer find the first frame and the canvas size, creates a
 * section as large as the canvas and lets libwebp decode the frame straight into its rows. Once
 * the pixels are in place it reads the metadata chunks and hands everything to the caller. The
 * demuxer and the iterators point into the block instead of copying it, so the block has to
 * outlive them.
 */
#include "image_io/webp_reader.h"

#include "image_io/exif_block.h"
#include "image_io/frames_left.h"
#include "image_io/section_view.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

struct DemuxDelete {
    void operator()(WebPDemuxer *demux) const { WebPDemuxDelete(demux); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxDelete>;

// The iterator's hold on the demuxer, let go with it.
struct FrameIterator {
    // Zeroed, because the release also runs when the demuxer could not be made and no frame was
    // ever fetched.
    WebPIterator iterator = {};
    ~FrameIterator() { WebPDemuxReleaseIterator(&iterator); }
};

struct ChunkIterator {
    WebPChunkIterator iterator = {};
    ~ChunkIterator() { WebPDemuxReleaseChunkIterator(&iterator); }
};

// The whole file in memory, which libwebp decodes from: the bytes already
// there for standard input.
bool FileBytes(const ImageSource &source, std::vector<BYTE> &owned, WebPData &data, std::string &error)
{
    // `data` owns nothing: it points into the source or into `owned`, and whichever it is must
    // stay alive and unresized while `data` is in use.
    if (source.bytes()) {
        data = {source.bytes()->data(), source.bytes()->size()};
        return true;
    }
    try {
        owned.resize(static_cast<size_t>(source.size()));
    } catch (const std::bad_alloc &) {
        error = "'" + source.name() + "' cannot be read: not enough memory for its " +
                std::to_string(source.size() >> 20) + " MB";
        return false;
    }
    if (!source.ReadAt(0, owned.data(), owned.size())) {
        error = "'" + source.name() + "' cannot be read: it changed while it was read";
        return false;
    }
    data = {owned.data(), owned.size()};
    return true;
}

std::string Chunk(WebPDemuxer *demux, const char *fourcc)
{
    ChunkIterator chunk;
    // Chunks are numbered from 1, so this takes the first of that name; a missing one gives an
    // empty string.
    if (!WebPDemuxGetChunk(demux, fourcc, 1, &chunk.iterator))
        return {};
    // Copied with its explicit size, as a chunk may hold zero bytes, and before the iterator lets
    // go of it.
    return std::string(reinterpret_cast<const char *>(chunk.iterator.chunk.bytes), chunk.iterator.chunk.size);
}

// The container's EXIF, XMP and ICC chunks. The EXIF chunk holds the block
// from its byte-order mark, though some writers put a JPEG's "Exif" header
// before it.
void KeepMetadata(WebPDemuxer *demux, ImageMetadata &metadata)
{
    EmbeddedBlocks blocks;
    blocks.exif = Chunk(demux, "EXIF");
    // A block shorter than the header, or empty, compares unequal and is left as it is.
    if (blocks.exif.compare(0, kExifHeaderBytes, kExifHeader, kExifHeaderBytes) == 0)
        blocks.exif.erase(0, kExifHeaderBytes);
    blocks.xmp = Chunk(demux, "XMP ");
    const std::string profile = Chunk(demux, "ICCP");
    if (!profile.empty())
        metadata.profiles.push_back(profile);
    metadata.orientation = OrientationInExif(blocks.exif);
    ResolutionInExif(blocks.exif, metadata.dpiX, metadata.dpiY);
    if (!blocks.exif.empty() || !blocks.xmp.empty())
        metadata.embedded = std::make_shared<const EmbeddedBlocks>(std::move(blocks));
}

const char *StatusText(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "not enough memory";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "its data ends early";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "a feature libwebp does not know";
    default:
        return "bad bitstream";
    }
}

// The frame decoded into its place on the section: libwebp writes rows top
// first, and flipped into a bottom-up section they start from the memory
// row of the frame's last.
VP8StatusCode DecodeFrame(const WebPIterator &frame, const SectionView &view)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return VP8_STATUS_INVALID_PARAM;
    const int bytes = view.bitsPerPixel / 8;
    config.options.flip = 1;
    config.output.colorspace = bytes == 4 ? MODE_BGRA : MODE_BGR;
    config.output.is_external_memory = 1;
    // On a canvas 100 rows high, a frame of 40 rows at y_offset 10 ends on picture row 49, which
    // is memory row 100 - 10 - 40 = 50. With an x_offset of 20 at 4 bytes a pixel, writing starts
    // 80 bytes into that row.
    config.output.u.RGBA.rgba = view.memoryRow(view.height - frame.y_offset - frame.height) + frame.x_offset * bytes;
    config.output.u.RGBA.stride = static_cast<int>(view.stride);
    // The last row counts only its own pixels, not a full stride, since a frame set to the right
    // would otherwise claim bytes past its end.
    config.output.u.RGBA.size = view.stride * (frame.height - 1) + static_cast<size_t>(frame.width) * bytes;
    const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    // Frees only what libwebp allocated; the section's rows are external memory and stay.
    WebPFreeDecBuffer(&config.output);
    return status;
}

} // namespace

bool LoadWebp(const ImageSource &source, LoadedImage &loaded, std::string &error)
{
    // Declared before the demuxer, which reads from it, so that it is destroyed after it; `frame`
    // comes after the demuxer for the same reason.
    std::vector<BYTE> owned;
    WebPData data = {};
    if (!FileBytes(source, owned, data, error))
        return false;
    const Demuxer demux(WebPDemux(&data));
    FrameIterator frame;
    if (!demux || !WebPDemuxGetFrame(demux.get(), 1, &frame.iterator)) {
        error = "'" + source.name() + "' cannot be read: the file is damaged or truncated";
        return false;
    }
    const uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
    const uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
    const WebPIterator &first = frame.iterator;
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        error = "'" + source.name() + "': width and height must be 1 to 65536 pixels";
        return false;
    }
    // A first frame smaller than the canvas needs alpha even if it has none itself, to leave the
    // rest of the canvas transparent.
    const bool covers = first.width == static_cast<int>(width) && first.height == static_cast<int>(height);
    const bool alpha = first.has_alpha || !covers;
    BitmapObject image = CreateSection(static_cast<int>(width), static_cast<int>(height), alpha ? 32 : 24, nullptr,
                                       nullptr, 0, error);
    SectionView view;
    if (!image || !ViewSection(image.get(), view))
        return false;
    const VP8StatusCode status = DecodeFrame(first, view);
    if (status != VP8_STATUS_OK) {
        error = "cannot decode the pixels of '" + source.name() + "': the file is damaged or truncated (" +
                StatusText(status) + ")";
        return false;
    }
    const unsigned frames = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
    if (frames > 1)
        loaded.notes.push_back(FramesLeftNote(source.name(), frames));
    ImageMetadata metadata;
    KeepMetadata(demux.get(), metadata);
    if (!TakeImage(std::move(image), {}, alpha, source.name(), loaded, error))
        return false;
    loaded.metadata = std::move(metadata);
    return true;
}

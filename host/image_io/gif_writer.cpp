/*
 * Writes a picture as a GIF of one frame. The pixels are first brought to palette indexes with at
 * most 256 colours: a paletted section keeps its own, a deeper one gets a table built or reduced
 * from its pixels. The encoder then puts out the screen and colour table, the metadata, the
 * transparency and the rows, in that order. Notes on what the format cannot keep are collected
 * along the way and given to the caller once the file has been closed successfully.
 */
#include "image_io/gif_writer.h"

#include "image_io/bgr_rows.h"
#include "image_io/gif_blocks.h"
#include "image_io/gif_context.h"
#include "image_io/metadata_blocks.h"
#include "image_io/metadata_writer.h"
#include "image_io/packed_values.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

const int kMaxGifSide = 65535;
// Lies outside the 24 bits of a colour, so black and fully transparent remain two different keys.
const unsigned kTransparentKey = 0xFF000000u; // beside every colour, 0x00RRGGBB

std::string Quoted(const std::string &path)
{
    return "'" + path + "'";
}

// What the file is written from: an index a pixel, the colour table and the
// entry that is transparent (-1 for none).
struct Indexed {
    std::vector<BYTE> pixels; // top row first; empty when the section's own rows are used
    std::vector<RGBQUAD> colors;
    int transparent = -1;
};

// The section's row `y` as one index a pixel.
void IndexRow(const SectionView &view, const Indexed &indexed, int y, GifPixelType *line)
{
    // FromPalette leaves the pixels empty, and the rows are then unpacked from the section one at
    // a time without a second copy of the picture.
    if (!indexed.pixels.empty()) {
        std::memcpy(line, indexed.pixels.data() + size_t(y) * view.width, size_t(view.width));
        return;
    }
    const BYTE *row = view.pictureRow(y);
    for (int x = 0; x < view.width; ++x)
        line[x] = static_cast<GifPixelType>(PackedValue(row, view.bitsPerPixel, x));
}

// A paletted section's own table, with the input's transparency where its
// palette still stands: GIF holds one fully transparent entry, the first.
Indexed FromPalette(const SectionView &view, const SaveOptions &options, const std::string &output,
                    std::vector<std::string> &notes)
{
    Indexed indexed;
    indexed.colors = view.colors;
    // At least one entry and no more than the depth can address: a 4-bit section with 200 colours
    // is cut to 16, one without any gets a single black entry.
    indexed.colors.resize(std::min<size_t>(std::max<size_t>(indexed.colors.size(), 1), 1u << view.bitsPerPixel));
    const std::vector<BYTE> alpha = PaletteAlphaToWrite(view, options);
    const auto clear = std::find(alpha.begin(), alpha.end(), BYTE(0));
    if (clear != alpha.end())
        indexed.transparent = static_cast<int>(clear - alpha.begin());
    const size_t translucent = std::count_if(alpha.begin(), alpha.end(), [](BYTE a) { return a != 0 && a != 0xFF; });
    const size_t clearOnes = std::count(alpha.begin(), alpha.end(), BYTE(0));
    // With opacities 0, 128 and 0, entry 0 stays transparent and the second note is given. With
    // 128 alone there is no transparent entry, and the note calls the file opaque.
    if (translucent != 0 && clearOnes == 0)
        notes.push_back(Quoted(output) + " is opaque: a GIF palette holds no partly transparent entries");
    else if (translucent != 0 || clearOnes > 1)
        notes.push_back(Quoted(output) + " keeps only palette entry " + std::to_string(indexed.transparent) +
                        " transparent, the others opaque: a GIF palette holds one fully transparent entry");
    return indexed;
}

unsigned KeyOf(const BYTE *bgr, bool clear)
{
    // Blue 0x10, green 0x20 and red 0x30 give 0x302010. A clear pixel's own colour is disregarded,
    // so many clear pixels of different colours take one entry.
    return clear ? kTransparentKey : unsigned(bgr[2]) << 16 | unsigned(bgr[1]) << 8 | bgr[0];
}

// A deeper picture, through a table of its own colours when it has at most
// 256 (a fully transparent pixel counting as one colour), else reduced to
// 256 by median cut.
bool FromColours(const SectionView &view, const SaveOptions &options, const std::string &output, Indexed &indexed,
                 std::string &error, std::vector<std::string> &notes)
{
    // The fourth byte of a pixel is treated as opacity just for plain 32-bit sections, and when
    // the options ask for it.
    const bool alpha = options.alpha && view.bitsPerPixel == 32 && !view.bitFields;
    const size_t pixels = size_t(view.width) * view.height;
    // One plane for each colour, because that is how GifQuantizeBuffer takes its input.
    std::vector<BYTE> red(pixels), green(pixels), blue(pixels);
    std::vector<bool> clear(alpha ? pixels : 0);
    std::vector<BYTE> bgr(size_t(view.width) * 3);
    std::unordered_map<unsigned, BYTE> table;
    bool translucent = false;
    for (int y = 0; y < view.height; ++y) {
        ToBgrRow(view, y, bgr.data());
        const BYTE *row = view.pictureRow(y);
        for (int x = 0; x < view.width; ++x) {
            const size_t at = size_t(y) * view.width + x;
            blue[at] = bgr[3 * x], green[at] = bgr[3 * x + 1], red[at] = bgr[3 * x + 2];
            if (alpha) {
                clear[at] = row[4 * x + 3] == 0;
                translucent = translucent || (row[4 * x + 3] != 0 && row[4 * x + 3] != 0xFF);
            }
            // The table may grow to 257 keys and then stops: one more than fits is enough to know
            // that the colours must be reduced, and memory stays bounded on a photograph.
            if (table.size() <= 256)
                table.emplace(KeyOf(&bgr[3 * x], alpha && clear[at]), BYTE(0));
        }
    }
    indexed.pixels.resize(pixels);
    if (table.size() <= 256) {
        // Indexes are given in the hash table's own order. There are at most 256, so the highest,
        // 255, still fits a byte.
        for (auto &entry : table) {
            entry.second = static_cast<BYTE>(indexed.colors.size());
            if (entry.first == kTransparentKey)
                indexed.transparent = entry.second;
            // The casts take the key apart again from its lowest byte. The transparent key's
            // marker falls off the top, which makes that entry black.
            indexed.colors.push_back({BYTE(entry.first), BYTE(entry.first >> 8), BYTE(entry.first >> 16), 0});
        }
        for (size_t i = 0; i < pixels; ++i) {
            const BYTE colour[3] = {blue[i], green[i], red[i]};
            // Each pixel's key was put in above, as the table did not pass its limit; the lookup
            // therefore adds nothing.
            indexed.pixels[i] = table[KeyOf(colour, alpha && clear[i])];
        }
    } else {
        const bool anyClear = std::find(clear.begin(), clear.end(), true) != clear.end();
        // One entry is held back when a pixel is transparent. giflib sets the size to the number
        // of colours it really used, which may be lower.
        int size = anyClear ? 255 : 256;
        std::vector<GifColorType> map(256);
        if (GifQuantizeBuffer(unsigned(view.width), unsigned(view.height), &size, red.data(), green.data(),
                              blue.data(), indexed.pixels.data(), map.data()) != GIF_OK) {
            error = "the GIF library could not reduce the picture's colours to 256";
            return false;
        }
        for (int i = 0; i < size; ++i)
            indexed.colors.push_back({map[i].Blue, map[i].Green, map[i].Red, 0});
        if (anyClear) {
            // The entry after the last colour, at most index 255. After a reduction to 200 colours
            // it is entry 200.
            indexed.transparent = size;
            indexed.colors.push_back({0, 0, 0, 0});
            // The quantizer knows nothing of opacity and gave clear pixels a colour, so their
            // indexes are replaced afterwards.
            for (size_t i = 0; i < pixels; ++i)
                if (clear[i])
                    indexed.pixels[i] = static_cast<BYTE>(size);
        }
        notes.push_back(Quoted(output) + " holds " + std::to_string(size) + " colours, reduced from the picture's " +
                        "more than 256: a GIF holds no more; write PNG to keep them all");
    }
    if (translucent)
        notes.push_back(Quoted(output) + " makes the picture's partly transparent pixels opaque: a GIF holds only "
                                         "fully transparent ones");
    return true;
}

// The colour table giflib writes: a power of two of entries, the unused
// ones black.
ColorMapObject *MapOf(const std::vector<RGBQUAD> &colors)
{
    int size = 2;
    // Five colours give a table of 8 and a single one a table of 2. giflib refuses a size that is
    // not a power of two.
    while (size < static_cast<int>(colors.size()))
        size *= 2;
    std::vector<GifColorType> entries(static_cast<size_t>(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colors.size(); ++i)
        entries[i] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue};
    // giflib copies the entries, so the local vector may go. The map belongs to the caller, who
    // has to free it.
    return GifMakeMapObject(size, entries.data());
}

// An application extension of `application`, holding `blocks` in blocks
// of at most 255 bytes; with `raw`, blocks whose lengths are their bytes.
bool PutApplication(GifFileType *gif, const char *application, const std::string &blocks, bool raw)
{
    bool done = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                EGifPutExtensionBlock(gif, static_cast<int>(kGifApplicationBytes), application) == GIF_OK;
    for (size_t at = 0; done && at < blocks.size();) {
        // A 600-byte profile goes out as blocks of 255, 255 and 90 bytes. In raw mode the next
        // byte is itself the length and the bytes after it the data; giflib writes that length
        // again, so the packet appears unchanged in the file.
        const size_t length = raw ? static_cast<unsigned char>(blocks[at]) : std::min<size_t>(255, blocks.size() - at);
        const size_t from = raw ? at + 1 : at;
        // Can be true in raw mode alone. The magic trailer prevents it: its byte 200, for one, is
        // followed by exactly 200 more, so the last block ends where the data does.
        if (from + length > blocks.size())
            return false;
        done = EGifPutExtensionBlock(gif, static_cast<int>(length), blocks.data() + from) == GIF_OK;
        at = from + length;
    }
    return done && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// The input's profile and XMP packet, unless stripped.
bool PutMetadata(GifFileType *gif, const SaveOptions &options)
{
    if (options.strip)
        return true;
    const ImageMetadata &metadata = options.metadata;
    // When there are several profiles, the first is the one written.
    const bool profile = metadata.profiles.empty() ||
                         PutApplication(gif, kGifProfileApplication, metadata.profiles.front(), false);
    return profile && (metadata.blocks().xmp.empty() ||
                       PutApplication(gif, kGifXmpApplication, GifXmpWithTrailer(metadata.blocks().xmp), true));
}

bool Encode(GifFileType *gif, const SectionView &view, const Indexed &indexed, const SaveOptions &options)
{
    ColorMapObject *map = MapOf(indexed.colors);
    if (map == nullptr)
        return false;
    const bool extensions = indexed.transparent >= 0 || (!options.strip && (!options.metadata.profiles.empty() ||
                                                                            !options.metadata.blocks().xmp.empty()));
    // Extensions belong to GIF89a. The version has to be set before the screen descriptor, since
    // giflib writes the file's signature along with it.
    EGifSetGifVersion(gif, extensions);
    bool done = EGifPutScreenDesc(gif, view.width, view.height, 8, 0, map) == GIF_OK;
    // giflib keeps its own copy of the map, so this one is freed whether or not the descriptor was
    // written.
    GifFreeMapObject(map);
    done = done && PutMetadata(gif, options);
    // A control block applies to the picture that follows, so it goes after the metadata and
    // directly before the image descriptor.
    if (done && indexed.transparent >= 0) {
        GraphicsControlBlock control = {};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = indexed.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        done = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
    }
    // The frame covers the whole screen, is not interlaced and has no table of its own, so its
    // indexes refer to the global one.
    done = done && EGifPutImageDesc(gif, 0, 0, view.width, view.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(view.width));
    for (int y = 0; done && y < view.height; ++y) {
        IndexRow(view, indexed, y, line.data());
        done = EGifPutLine(gif, line.data(), view.width) == GIF_OK;
    }
    return done;
}

void NoteNoResolution(const SaveOptions &options, const std::string &output, std::vector<std::string> &notes)
{
    double dpiX = 0;
    double dpiY = 0;
    // Asks for the resolution that would be written, so the note appears when both values are
    // positive.
    ResolutionToWrite(options, dpiX, dpiY);
    if (dpiX > 0 && dpiY > 0)
        notes.push_back(Quoted(output) + " keeps no resolution: a GIF file has no place for one");
}

} // namespace

bool SaveGif(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
             std::string &error, std::vector<std::string> &notes)
{
    // The format stores each side in 16 bits.
    if (view.width > kMaxGifSide || view.height > kMaxGifSide) {
        error = "a GIF is at most 65535 pixels wide and high";
        return false;
    }
    // Held back until the file is complete, so a failed save adds no notes about an output that
    // does not exist.
    std::vector<std::string> said;
    Indexed indexed;
    if (view.bitsPerPixel <= 8)
        indexed = FromPalette(view, options, output, said);
    else if (!FromColours(view, options, output, indexed, error, said))
        return false;
    GifWriting writing(stream);
    // Close() belongs to the condition because the trailer is written there, and a failed write
    // can surface as late as that.
    if (writing.file() == nullptr || !Encode(writing.file(), view, indexed, options) || !writing.Close()) {
        // Once Close() has run the file is null and giflib's code is gone, so a failure there gets
        // the general text.
        const int code = writing.file() != nullptr ? writing.file()->Error : 0;
        const char *text = code != 0 ? GifErrorString(code) : nullptr;
        error = std::string("the GIF library failed (") + (text != nullptr ? text : "cannot write the file") + ")";
        return false;
    }
    notes.insert(notes.end(), said.begin(), said.end());
    NoteNoResolution(options, output, notes);
    NoteBlocksNotCopied(options, output, notes);
    return true;
}

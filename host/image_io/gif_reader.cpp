/*
 * Decodes a GIF's first frame into an 8-bit section and gathers its transparency, profile and XMP
 * packet. The load first checks the declared size, then walks the records in file order up to the
 * terminator, with what it has learned kept in one small struct. Extensions feed that struct, the
 * first image record creates and fills the section, and later ones are skipped and counted. The
 * image and its metadata are handed over after the whole walk has succeeded. The size check parses
 * the raw bytes itself, without giflib.
 */
#include "image_io/gif_reader.h"

#include "image_io/declared_size.h"
#include "image_io/frames_left.h"
#include "image_io/gif_blocks.h"
#include "image_io/gif_context.h"
#include "image_io/section_view.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const uint8_t kImageDescriptor = 0x2C;
const uint8_t kExtension = 0x21;

uint32_t LittleEndian16(const uint8_t *bytes)
{
    return bytes[0] | bytes[1] << 8;
}

// The rows of an interlaced frame come in four passes: every eighth row
// from 0, every eighth from 4, every fourth from 2, every second from 1.
int InterlacedRow(int line, int height)
{
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (line < rows)
            return starts[pass] + line * steps[pass];
        line -= rows;
    }
    return -1;
}

// What the records before the first frame say of it, and the profile and
// XMP packet of the file, wherever they stand.
struct FirstFrame {
    int transparent = NO_TRANSPARENT_COLOR;
    bool found = false;
    std::string profile;
    std::string xmp;
};

enum class Application { Other, Profile, Xmp };

Application ApplicationOf(const GifByteType *block)
{
    // giflib puts a block's length in its first byte and the data after it. Checking for exactly
    // 11 keeps the comparisons inside the block.
    if (block == nullptr || block[0] != kGifApplicationBytes)
        return Application::Other;
    if (std::memcmp(block + 1, kGifProfileApplication, kGifApplicationBytes) == 0)
        return Application::Profile;
    if (std::memcmp(block + 1, kGifXmpApplication, kGifApplicationBytes) == 0)
        return Application::Xmp;
    return Application::Other;
}

std::string Damaged(const ImageSource &source, int error)
{
    const char *text = GifErrorString(error);
    return "cannot decode the pixels of '" + source.name() + "': the file is damaged or truncated (" +
           (text != nullptr ? text : "giflib error " + std::to_string(error)) + ")";
}

// An extension's blocks, read to their end; a graphic control block before
// the first frame gives its transparent colour, the first profile and XMP
// extensions their pieces.
bool ReadExtension(GifFileType *gif, FirstFrame &first)
{
    int code = 0;
    GifByteType *block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    // A control block applies to the frame after it, so once the first frame has been met, later
    // ones must not change its transparent colour.
    if (!first.found && code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control = {};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            first.transparent = control.TransparentColor;
    }
    Application application = code == APPLICATION_EXT_FUNC_CODE ? ApplicationOf(block) : Application::Other;
    // Testing for empty content means that an XMP extension whose trailer was missing does not
    // keep a later, complete one from being used.
    if ((application == Application::Profile && !first.profile.empty()) ||
        (application == Application::Xmp && !first.xmp.empty()))
        application = Application::Other;
    std::string kept;
    for (;;) {
        // The blocks of an extension that is not wanted are read too, since the next record starts
        // only after the last of them.
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
        if (block == nullptr)
            break;
        // An XMP packet's bytes are the blocks' lengths too.
        const auto *bytes = reinterpret_cast<const char *>(block);
        if (application == Application::Xmp)
            kept.append(bytes, block[0] + 1u);
        else if (application == Application::Profile)
            kept.append(bytes + 1, block[0]);
    }
    if (application == Application::Profile)
        first.profile = std::move(kept);
    else if (application == Application::Xmp)
        first.xmp = GifXmpFromBlocks(kept);
    return true;
}

// A later frame's data, passed over without decoding it.
bool SkipFrame(GifFileType *gif)
{
    int codeSize = 0;
    GifByteType *block = nullptr;
    // giflib needs the descriptor read before the data. The blocks that follow are fetched still
    // compressed, which moves the file on to its next record.
    if (DGifGetImageDesc(gif) != GIF_OK || DGifGetCode(gif, &codeSize, &block) != GIF_OK)
        return false;
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) != GIF_OK)
            return false;
    return true;
}

// Every row of the section that the frame leaves uncovered, and the
// uncovered ends of the rest, set to `index`.
void FillAround(const SectionView &view, const GifImageDesc &frame, BYTE index)
{
    // Filling first lets ReadPixels write just the frame's own part, and no row keeps undefined
    // pixels. A frame may reach past the screen or start beyond it, hence the limits on each
    // memset.
    for (int y = 0; y < view.height; ++y) {
        BYTE *row = view.pictureRow(y);
        if (y < frame.Top || y >= frame.Top + frame.Height) {
            std::memset(row, index, static_cast<size_t>(view.width));
            continue;
        }
        std::memset(row, index, static_cast<size_t>(std::min(frame.Left, view.width)));
        if (frame.Left + frame.Width < view.width)
            std::memset(row + frame.Left + frame.Width, index, static_cast<size_t>(view.width - frame.Left - frame.Width));
    }
}

// The frame's pixels, row by row in the file's order, into the part of the
// section it covers.
bool ReadPixels(GifFileType *gif, const SectionView &view)
{
    const GifImageDesc &frame = gif->Image;
    // A line is decoded at the frame's full width, even where the screen shows less of it, so the
    // buffer is sized by the frame and not by the view.
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    const int left = std::min(frame.Left, view.width);
    // For a frame 50 wide at column 80 of a screen 100 wide, left is 80 and 20 pixels are copied.
    // A frame wholly to the right gives 0.
    const int covered = std::min(frame.Width, view.width - left);
    for (int i = 0; i < frame.Height; ++i) {
        // Rows that fall below the screen are decoded as well, because the compressed data can
        // only be read in sequence.
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
            return false;
        const int y = frame.Top + (frame.Interlace ? InterlacedRow(i, frame.Height) : i);
        if (y < view.height && covered > 0)
            std::memcpy(view.pictureRow(y) + left, line.data(), static_cast<size_t>(covered));
    }
    return true;
}

std::vector<RGBQUAD> ColorsOf(const ColorMapObject &map)
{
    std::vector<RGBQUAD> colors;
    // RGBQUAD stores blue first, while giflib's colours are named fields; the reserved byte stays
    // 0.
    for (int i = 0; i < map.ColorCount; ++i)
        colors.push_back({map.Colors[i].Blue, map.Colors[i].Green, map.Colors[i].Red, 0});
    return colors;
}

} // namespace

bool LoadGif(const ImageSource &source, LoadedImage &loaded, std::string &error)
{
    // This comes before giflib is opened and before a section is allocated, so a small file that
    // declares a huge picture is turned away early.
    if (!HoldsDeclaredPixels(source, error))
        return false;
    GifReading reading(source);
    GifFileType *gif = reading.file();
    if (gif == nullptr) {
        const char *text = GifErrorString(reading.openError());
        error = "'" + source.name() + "' cannot be read: the file is damaged or truncated (" +
                (text != nullptr ? text : "giflib error") + ")";
        return false;
    }
    if (gif->SWidth <= 0 || gif->SHeight <= 0) {
        error = "'" + source.name() + "': width and height must be 1 to 65536 pixels";
        return false;
    }
    FirstFrame first;
    BitmapObject image;
    std::vector<RGBQUAD> colors;
    unsigned later = 0;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    // The walk goes on past the first frame to the terminator: later frames have to be counted, a
    // profile or XMP packet may stand after the pixels, and a file that breaks off is refused.
    do {
        if (DGifGetRecordType(gif, &record) != GIF_OK) {
            error = Damaged(source, gif->Error);
            return false;
        }
        bool read = true;
        if (record == EXTENSION_RECORD_TYPE) {
            read = ReadExtension(gif, first);
        } else if (record == IMAGE_DESC_RECORD_TYPE && first.found) {
            read = SkipFrame(gif);
            ++later;
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            // Set before decoding, so from here on control blocks are ignored and further image
            // records are skipped.
            first.found = true;
            read = DGifGetImageDesc(gif) == GIF_OK;
            // The frame's own colour table takes precedence over the one for the whole screen.
            const ColorMapObject *map = !read ? nullptr : gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
            if (read && map == nullptr) {
                error = "'" + source.name() + "' has no colour table for its first frame";
                return false;
            }
            if (read) {
                // Copied now, because giflib replaces a frame's table when it reads the next image
                // descriptor.
                colors = ColorsOf(*map);
                image = CreateSection(gif->SWidth, gif->SHeight, 8, nullptr, colors.data(),
                                      static_cast<unsigned>(colors.size()), error);
                SectionView view;
                if (!image || !ViewSection(image.get(), view))
                    return false;
                const int around = first.transparent != NO_TRANSPARENT_COLOR ? first.transparent : gif->SBackGroundColor;
                FillAround(view, gif->Image, static_cast<BYTE>(around));
                read = ReadPixels(gif, view);
            }
        }
        if (!read) {
            error = Damaged(source, gif->Error);
            return false;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    if (!first.found) {
        error = "'" + source.name() + "' holds no picture: the GIF has no frame";
        return false;
    }
    ImageMetadata metadata;
    // An index outside the colour table is dropped: entry 200 of a 16-colour table leaves the
    // picture opaque. The colours are stored beside the opacities.
    if (first.transparent >= 0 && first.transparent < static_cast<int>(colors.size())) {
        metadata.paletteColors = colors;
        metadata.paletteAlpha.assign(colors.size(), 0xFF);
        metadata.paletteAlpha[static_cast<size_t>(first.transparent)] = 0;
    }
    if (!first.profile.empty())
        metadata.profiles.push_back(std::move(first.profile));
    if (!first.xmp.empty()) {
        EmbeddedBlocks blocks;
        blocks.xmp = std::move(first.xmp);
        metadata.embedded = std::make_shared<const EmbeddedBlocks>(std::move(blocks));
    }
    if (later != 0)
        loaded.notes.push_back(FramesLeftNote(source.name(), later + 1));
    if (!TakeImage(std::move(image), colors, false, source.name(), loaded, error))
        return false;
    // The metadata is set after TakeImage has succeeded, so a failed load leaves the caller's as
    // it was.
    loaded.metadata = std::move(metadata);
    return true;
}

bool GifDeclares(const ImageSource &source, DeclaredPixels &declared)
{
    // The 6-byte signature and the 7-byte screen descriptor. Byte 10 holds the flags: the top bit
    // tells of a global colour table, the low three bits its size.
    uint8_t screen[13];
    if (!source.ReadAt(0, screen, sizeof(screen)) || std::memcmp(screen, "GIF", 3) != 0)
        return false;
    // A table has 2 to the power n+1 entries of three bytes. With n = 7 that is 3 << 8 = 768
    // bytes, and the first record is then at offset 781.
    uint64_t at = sizeof(screen) + ((screen[10] & 0x80) != 0 ? 3u << ((screen[10] & 7) + 1) : 0);
    // Each extension is its label and blocks of a length byte and as many
    // bytes, up to an empty one; a file of nothing else is no picture.
    for (int blocks = 0; blocks < 65536; ++blocks) {
        uint8_t head[2];
        if (!source.ReadAt(at, head, 2))
            return false;
        if (head[0] == kImageDescriptor) {
            uint8_t frame[9];
            if (!source.ReadAt(at + 1, frame, sizeof(frame)))
                return false;
            // The descriptor gives left, top, width and height as two bytes each, so the size
            // starts at its fifth byte.
            declared.width = LittleEndian16(frame + 4);
            declared.height = LittleEndian16(frame + 6);
            declared.bitsPerPixel = 8;
            return true;
        }
        if (head[0] != kExtension)
            return false;
        at += 2;
        uint8_t length = 0;
        do {
            if (!source.ReadAt(at, &length, 1))
                return false;
            // The length byte itself is stepped over too, so an empty block moves on by one and
            // ends the extension.
            at += 1 + length;
        } while (length != 0 && ++blocks < 65536);
    }
    return false;
}

double GifLeastBytes(uint64_t width, uint64_t height, unsigned)
{
    // For 1024 by 1024 pixels that is 256 codes of 2 bits, or 64 bytes.
    return double(width) * double(height) / 4096 * 2 / 8;
}

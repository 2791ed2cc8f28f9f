/*
 * Decodes a PNG into a Windows section one scanline at a time. PlanFor picks the section depth and
 * the form libspng delivers, ColorsFor builds the colour table, and Place converts each scanline
 * into its row, the same way for plain and interlaced files. KeepMetadata runs after the pixels
 * and the chunks behind them have been read, so that it also sees text or EXIF stored at the end.
 * The results stay in local objects until TakeImage.
 */
#include "image_io/png_reader.h"

#include "image_io/declared_size.h"
#include "image_io/exif_block.h"
#include "image_io/packed_values.h"
#include "image_io/png_context.h"
#include "image_io/resolution.h"
#include "image_io/section_view.h"

#include <cstring>
#include <vector>

namespace {

const char kXmpKeyword[] = "XML:com.adobe.xmp";

// How the file's pixels go into the section.
enum class Kind {
    Indexed, // palette or grey of up to 8 bits: the samples as they stand, as indexes
    Grey16,  // 16-bit grey without a transparent value: 8-bit grey
    Colour,  // colour or 16-bit colour without transparency: 24-bit
    Alpha,   // anything with alpha: 32-bit with alpha
};

struct Plan {
    Kind kind = Kind::Colour;
    int sectionBits = 24;
    int format = SPNG_FMT_RGB8; // what libspng delivers
    bool wide = false;          // 16 bits a sample delivered
};

Plan PlanFor(const spng_ihdr &header, bool transparentValue)
{
    Plan plan;
    const bool grey = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE;
    // A tRNS chunk on grey or colour names one transparent colour, which needs a real alpha
    // channel. On a palette it lists opacities per entry, which ColorsFor keeps aside, so the
    // picture stays paletted.
    const bool hasAlpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                          header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || (transparentValue && header.color_type != SPNG_COLOR_TYPE_INDEXED);
    plan.wide = header.bit_depth == 16;
    if (header.color_type == SPNG_COLOR_TYPE_INDEXED || (grey && !hasAlpha && header.bit_depth <= 8)) {
        plan.kind = Kind::Indexed;
        // Windows sections have no 2-bit depth; the indexes 0 to 3 are stored unchanged in 4 bits.
        plan.sectionBits = header.bit_depth == 2 ? 4 : header.bit_depth;
        // Samples as the file has them, so palette indexes are not expanded to colours.
        plan.format = SPNG_FMT_PNG;
    } else if (grey && !hasAlpha) {
        plan.kind = Kind::Grey16;
        plan.sectionBits = 8;
        plan.format = SPNG_FMT_PNG;
    } else if (!hasAlpha) {
        plan.kind = Kind::Colour;
        // libspng offers no 16-bit RGB form, so wide colour arrives with a fourth sample, which
        // Place skips.
        plan.format = plan.wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGB8;
    } else {
        plan.kind = Kind::Alpha;
        plan.sectionBits = 32;
        plan.format = plan.wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    }
    return plan;
}

// A 16-bit sample at 8 bits, rounded: 65535 stays 255, 128 becomes 0.
BYTE Narrow(uint16_t sample)
{
    // 129 gives (32895 + 32767) / 65535 = 1, the first sample not to become 0. The largest sum,
    // 16744192, fits in 32 bits.
    return static_cast<BYTE>((sample * 255u + 32767u) / 65535u);
}

// The `count` pixels of one scanline, as libspng delivered them, at x =
// start, start + step, ... of a section row.
void Place(const Plan &plan, unsigned depth, const BYTE *scanline, uint32_t count, uint32_t start, uint32_t step,
           BYTE *row)
{
    // Read only for 16-bit samples, which libspng delivers in the machine's own byte order for the
    // forms chosen in PlanFor.
    const auto *wide = reinterpret_cast<const uint16_t *>(scanline);
    // `i` counts the delivered pixels and `x` their places in the full row; in an interlaced pass
    // they differ.
    for (uint32_t i = 0, x = start; i < count; ++i, x += step) {
        switch (plan.kind) {
        case Kind::Indexed:
            // Unpacks at the file's depth and packs at the section's, which differ for 2-bit files
            // only.
            PutPacked(row, plan.sectionBits, x, PackedValue(scanline, depth, i));
            break;
        case Kind::Grey16:
            row[x] = Narrow(wide[i]);
            break;
        case Kind::Colour: {
            // Sections store blue, green, red, while libspng delivers red first.
            BYTE *pixel = row + 3 * x;
            if (plan.wide) {
                pixel[0] = Narrow(wide[4 * i + 2]), pixel[1] = Narrow(wide[4 * i + 1]), pixel[2] = Narrow(wide[4 * i]);
            } else {
                const BYTE *rgb = scanline + 3 * i;
                pixel[0] = rgb[2], pixel[1] = rgb[1], pixel[2] = rgb[0];
            }
            break;
        }
        case Kind::Alpha: {
            // The colours are stored as the file has them, not multiplied by the opacity.
            BYTE *pixel = row + 4 * x;
            if (plan.wide) {
                const uint16_t *rgba = wide + 4 * i;
                pixel[0] = Narrow(rgba[2]), pixel[1] = Narrow(rgba[1]), pixel[2] = Narrow(rgba[0]),
                pixel[3] = Narrow(rgba[3]);
            } else {
                const BYTE *rgba = scanline + 4 * i;
                pixel[0] = rgba[2], pixel[1] = rgba[1], pixel[2] = rgba[0], pixel[3] = rgba[3];
            }
            break;
        }
        }
    }
}

// Where each of Adam7's passes puts its first pixel of a row, and how far
// apart the next ones are.
const uint32_t kPassStart[7] = {0, 4, 0, 2, 0, 1, 0};
// The last pass starts at 0 with step 1, a whole row, so LoadPng uses it for pictures that are not
// interlaced.
const uint32_t kPassStep[7] = {8, 8, 4, 4, 2, 2, 1};

uint32_t PassWidth(uint32_t width, int pass)
{
    // Rounds up: for width 10, pass 3 starts at 2 with step 4 and has (10 - 2 + 3) / 4 = 2 pixels,
    // at x = 2 and 6. The test keeps the unsigned subtraction from wrapping when a narrow picture
    // has no pixel in the pass.
    return width > kPassStart[pass] ? (width - kPassStart[pass] + kPassStep[pass] - 1) / kPassStep[pass] : 0;
}

// Grey gets an even ramp, a palette its PLTE entries, and colour or alpha pictures an empty table.
// `paletteAlpha` is filled only when a palette has a tRNS chunk, with one value per returned
// colour.
std::vector<RGBQUAD> ColorsFor(spng_ctx *context, const spng_ihdr &header, const Plan &plan,
                               std::vector<BYTE> &paletteAlpha)
{
    std::vector<RGBQUAD> colors;
    if (plan.kind == Kind::Grey16 || (plan.kind == Kind::Indexed && header.color_type == SPNG_COLOR_TYPE_GRAYSCALE)) {
        const unsigned levels = plan.kind == Kind::Grey16 ? 256 : 1u << header.bit_depth;
        for (unsigned i = 0; i < levels; ++i) {
            // Exact at every depth: 2 bits give 0, 85, 170 and 255, and 4 bits give steps of 17.
            const BYTE level = static_cast<BYTE>(i * 255 / (levels - 1));
            colors.push_back({level, level, level, 0});
        }
        return colors;
    }
    spng_plte palette = {};
    if (plan.kind != Kind::Indexed || spng_get_plte(context, &palette) != 0)
        return colors;
    spng_trns transparency = {};
    const bool hasAlpha = spng_get_trns(context, &transparency) == 0 && transparency.n_type3_entries != 0;
    // Entries beyond what the depth can index are dropped: a 1-bit picture keeps 2 at most, as its
    // section's table does.
    for (uint32_t i = 0; i < palette.n_entries && i < (1u << header.bit_depth); ++i) {
        const spng_plte_entry &entry = palette.entries[i];
        colors.push_back({entry.blue, entry.green, entry.red, 0});
        // tRNS may be shorter than the palette; PNG defines the remaining entries as opaque.
        if (hasAlpha)
            paletteAlpha.push_back(i < transparency.n_type3_entries ? transparency.type3_alpha[i] : 0xFF);
    }
    return colors;
}

// tEXt and zTXt hold Latin-1, iTXt UTF-8.
std::string Utf8Text(const spng_text &chunk)
{
    if (chunk.type == SPNG_ITXT)
        return std::string(chunk.text, chunk.length);
    std::string utf8;
    for (size_t i = 0; i < chunk.length; ++i) {
        const auto c = static_cast<unsigned char>(chunk.text[i]);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            // Latin-1 codes equal Unicode's, so two bytes suffice: 0xE9 becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

void KeepMetadata(spng_ctx *context, ImageMetadata &metadata)
{
    EmbeddedBlocks blocks;
    spng_phys density = {};
    // Unit 1 is the metre; with any other unit the two numbers give only the pixel's aspect, not a
    // resolution.
    if (spng_get_phys(context, &density) == 0 && density.unit_specifier == 1 && density.ppu_x != 0 &&
        density.ppu_y != 0) {
        metadata.dpiX = DpiOf(static_cast<int32_t>(density.ppu_x));
        metadata.dpiY = DpiOf(static_cast<int32_t>(density.ppu_y));
    }
    spng_iccp profile = {};
    if (spng_get_iccp(context, &profile) == 0 && profile.profile_len != 0)
        metadata.profiles.emplace_back(profile.profile, profile.profile_len);
    spng_exif exif = {};
    if (spng_get_exif(context, &exif) == 0 && exif.length != 0)
        blocks.exif.assign(exif.data, exif.length);
    uint32_t texts = 0;
    // The first call asks for the count alone, the second fills the array.
    if (spng_get_text(context, nullptr, &texts) == 0 && texts != 0) {
        std::vector<spng_text> text(texts);
        if (spng_get_text(context, text.data(), &texts) == 0)
            for (const spng_text &chunk : text) {
                // Only the first XMP packet becomes the XMP block; a further one is kept as an
                // ordinary text.
                if (chunk.type == SPNG_ITXT && std::strcmp(chunk.keyword, kXmpKeyword) == 0 && blocks.xmp.empty())
                    blocks.xmp.assign(chunk.text, chunk.length);
                else
                    blocks.texts.push_back({chunk.keyword, Utf8Text(chunk)});
            }
    }
    // Must come before `blocks` is moved from below.
    metadata.orientation = OrientationInExif(blocks.exif);
    if (!blocks.exif.empty() || !blocks.xmp.empty() || !blocks.texts.empty())
        metadata.embedded = std::make_shared<const EmbeddedBlocks>(std::move(blocks));
}

std::string Damaged(const ImageSource &source, int result)
{
    return "cannot decode the pixels of '" + source.name() + "': the file is damaged or truncated (" +
           spng_strerror(result) + ")";
}

} // namespace

bool LoadPng(const ImageSource &source, LoadedImage &loaded, std::string &error)
{
    if (!HoldsDeclaredPixels(source, error))
        return false;
    PngReading reading(source);
    spng_ctx *context = reading.context();
    spng_ihdr header = {};
    // A null context is reported as lack of memory, through the same message as a bad header.
    int result = context == nullptr ? SPNG_EMEM : spng_get_ihdr(context, &header);
    if (result != 0) {
        error = "'" + source.name() + "' cannot be read: the file is damaged or truncated (" + spng_strerror(result) +
                ")";
        return false;
    }
    if (header.width == 0 || header.height == 0 || header.width > kMaxImageSide || header.height > kMaxImageSide) {
        error = "'" + source.name() + "': width and height must be 1 to 65536 pixels";
        return false;
    }
    spng_trns transparency = {};
    const bool transparentValue = spng_get_trns(context, &transparency) == 0;
    const Plan plan = PlanFor(header, transparentValue);
    ImageMetadata metadata;
    const std::vector<RGBQUAD> colors = ColorsFor(context, header, plan, metadata.paletteAlpha);
    // A grey picture always has its ramp, so only an indexed one without a usable PLTE stops here.
    if (plan.kind == Kind::Indexed && colors.empty()) {
        error = "'" + source.name() + "' has no palette for its colour indexes";
        return false;
    }
    // Kept beside the opacities so that a writer can tell whether the palette they belong to is
    // still in place.
    if (!metadata.paletteAlpha.empty())
        metadata.paletteColors = colors;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    BitmapObject image =
        CreateSection(width, height, plan.sectionBits, nullptr, colors.data(), static_cast<unsigned>(colors.size()), error);
    SectionView view;
    if (!image || !ViewSection(image.get(), view))
        return false;
    size_t imageBytes = 0;
    result = spng_decoded_image_size(context, plan.format, &imageBytes);
    // Progressive decoding takes no buffer here; the loop below fetches the rows. SPNG_DECODE_TRNS
    // makes libspng turn a transparent colour into alpha 0.
    if (result == 0)
        result = spng_decode_image(context, nullptr, 0, plan.format,
                                   SPNG_DECODE_PROGRESSIVE | (plan.kind == Kind::Alpha ? SPNG_DECODE_TRNS : 0));
    // One row at full width, which also holds the shorter rows of the interlaced passes.
    std::vector<BYTE> scanline(result == 0 ? imageBytes / header.height : 0);
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    while (result == 0) {
        spng_row_info row = {};
        // Asked before decoding, because spng_decode_scanline moves on to the next row.
        result = spng_get_row_info(context, &row);
        if (result != 0)
            break;
        result = spng_decode_scanline(context, scanline.data(), scanline.size());
        // SPNG_EOI comes together with the last scanline, which must still be placed; the loop
        // condition then ends the loop.
        if (result != 0 && result != SPNG_EOI)
            break;
        const int pass = interlaced ? row.pass : 6;
        Place(plan, header.bit_depth, scanline.data(), PassWidth(header.width, pass), kPassStart[pass],
              kPassStep[pass], view.pictureRow(static_cast<int>(row.row_num)));
    }
    // Turns the end mark into 0 or a real error, and reads the chunks that follow the pixels.
    if (result == SPNG_EOI)
        result = spng_decode_chunks(context);
    if (result != 0) {
        error = Damaged(source, result);
        return false;
    }
    KeepMetadata(context, metadata);
    if (!TakeImage(std::move(image), colors, plan.kind == Kind::Alpha, source.name(), loaded, error))
        return false;
    // Handed over last, so an earlier failure leaves the caller's metadata alone.
    loaded.metadata = std::move(metadata);
    return true;
}

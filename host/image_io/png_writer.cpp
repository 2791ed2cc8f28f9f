/*
 * Encodes a section as a PNG into a stream, row by row. SavePng sets the header, the palette, the
 * metadata and the options on one libspng context before encoding starts, because the library
 * writes those chunks ahead of the pixels. Each step runs only while `result` is 0, so the first
 * failure skips the rest and reaches the single error message. LayoutOf decides once how pixels
 * are stored, and the header, the row size and the row conversion all follow it.
 */
#include "image_io/png_writer.h"

#include "image_io/bgr_rows.h"
#include "image_io/metadata_blocks.h"
#include "image_io/metadata_writer.h"
#include "image_io/png_context.h"
#include "image_io/resolution.h"

#include <algorithm>
#include <cstring>

namespace {

// The deflate level PNG files are written with, and the one row filter of
// a colour picture, "sub": chosen by measurement against libvips
// (docs/performance.md). Trying all five filters on every row, as libspng
// does by default, made files 2 to 7 % smaller and took two fifths longer.
constexpr int kPngCompressionLevel = 1;
constexpr int kPngColourFilters = SPNG_FILTER_CHOICE_SUB;

const char kXmpKeyword[] = "XML:com.adobe.xmp";

enum class Layout { Indexed, Rgb, Rgba };

Layout LayoutOf(const SectionView &view, bool alpha)
{
    if (view.bitsPerPixel <= 8)
        return Layout::Indexed;
    // The fourth byte becomes opacity only when the caller says it is; otherwise, and for
    // bit-field sections, it is dropped and the PNG is plain RGB.
    return view.bitsPerPixel == 32 && alpha && !view.bitFields ? Layout::Rgba : Layout::Rgb;
}

int SetHeader(spng_ctx *context, const SectionView &view, Layout layout)
{
    // Fields left at zero choose PNG's standard compression and filter methods and no interlacing.
    spng_ihdr header = {};
    header.width = static_cast<uint32_t>(view.width);
    header.height = static_cast<uint32_t>(view.height);
    header.bit_depth = layout == Layout::Indexed ? static_cast<uint8_t>(view.bitsPerPixel) : 8;
    header.color_type = layout == Layout::Indexed ? SPNG_COLOR_TYPE_INDEXED
                        : layout == Layout::Rgba  ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                                                  : SPNG_COLOR_TYPE_TRUECOLOR;
    return spng_set_ihdr(context, &header);
}

int SetPalette(spng_ctx *context, const SectionView &view, const std::vector<BYTE> &alpha)
{
    spng_plte palette = {};
    // At most 256 entries, the size of libspng's array, since only sections of up to 8 bits come
    // here.
    palette.n_entries = static_cast<uint32_t>(std::min<size_t>(view.colors.size(), 1u << view.bitsPerPixel));
    for (uint32_t i = 0; i < palette.n_entries; ++i)
        palette.entries[i] = {view.colors[i].rgbRed, view.colors[i].rgbGreen, view.colors[i].rgbBlue, 0};
    int result = spng_set_plte(context, &palette);
    if (result != 0 || alpha.empty())
        return result;
    spng_trns transparency = {};
    // tRNS may not have more entries than the palette, but may have fewer: 3 opacities for a
    // 16-colour table leave the other 13 opaque.
    transparency.n_type3_entries = static_cast<uint32_t>(std::min<size_t>(alpha.size(), palette.n_entries));
    std::memcpy(transparency.type3_alpha, alpha.data(), transparency.n_type3_entries);
    return spng_set_trns(context, &transparency);
}

// The resolution, the colour profile, EXIF and XMP, where the input had
// them; a picture that gave no resolution is given none.
int SetMetadata(spng_ctx *context, const SaveOptions &options, std::string &exif)
{
    const ImageMetadata &metadata = options.metadata;
    if (options.strip)
        return 0;
    int result = 0;
    if (metadata.dpiX > 0 && metadata.dpiY > 0) {
        spng_phys density = {};
        // Unit 1 is the metre: 300 dots per inch is about 11811 per metre.
        density.unit_specifier = 1;
        density.ppu_x = static_cast<uint32_t>(PixelsPerMetre(metadata.dpiX));
        density.ppu_y = static_cast<uint32_t>(PixelsPerMetre(metadata.dpiY));
        result = spng_set_phys(context, &density);
    }
    // A PNG holds one colour profile, so the first is taken.
    if (result == 0 && !metadata.profiles.empty()) {
        spng_iccp profile = {};
        std::strcpy(profile.profile_name, "ICC profile");
        profile.profile_len = metadata.profiles.front().size();
        profile.profile = const_cast<char *>(metadata.profiles.front().data());
        result = spng_set_iccp(context, &profile);
    }
    // Filled into the caller's string because libspng keeps a pointer to the bytes until they are
    // written, after this function has returned.
    exif = ExifToWrite(metadata);
    if (result == 0 && !exif.empty()) {
        spng_exif block = {exif.size(), &exif[0]};
        result = spng_set_exif(context, &block);
    }
    // Every text as iTXt, which holds any text (UTF-8), XMP's packet first.
    std::vector<spng_text> texts;
    // The keyword is copied into the chunk, so a temporary will do. The body is only pointed to
    // and must live until encoding; both uses below pass strings owned by `options.metadata`.
    const auto add = [&texts](const std::string &keyword, const std::string &body) {
        spng_text text = {};
        // Copies at most one byte less than the array, whose zeroed last byte ends the string.
        std::strncpy(text.keyword, keyword.c_str(), sizeof(text.keyword) - 1);
        text.type = SPNG_ITXT;
        text.length = body.size();
        text.text = const_cast<char *>(body.c_str());
        text.language_tag = const_cast<char *>("");
        text.translated_keyword = const_cast<char *>("");
        texts.push_back(text);
    };
    if (!metadata.blocks().xmp.empty())
        add(kXmpKeyword, metadata.blocks().xmp);
    for (const EmbeddedBlocks::Text &text : metadata.blocks().texts)
        add(text.keyword, text.text);
    if (result == 0 && !texts.empty())
        result = spng_set_text(context, texts.data(), static_cast<uint32_t>(texts.size()));
    return result;
}

// Row `y` as the PNG holds it, at `out` (or the section's own row, for
// paletted pictures, whose packing PNG shares).
const BYTE *PngRow(const SectionView &view, Layout layout, int y, BYTE *out)
{
    if (layout == Layout::Indexed)
        return view.pictureRow(y);
    if (layout == Layout::Rgba)
        ToRgbaRow(view, y, out);
    else
        ToRgbRow(view, y, out);
    return out;
}

} // namespace

bool SavePng(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
             std::string &error, std::vector<std::string> &notes)
{
    PngWriting writing(stream);
    spng_ctx *context = writing.context();
    const Layout layout = LayoutOf(view, options.alpha);
    std::string exif;
    int result = context == nullptr ? SPNG_EMEM : SetHeader(context, view, layout);
    if (result == 0 && layout == Layout::Indexed)
        result = SetPalette(context, view, PaletteAlphaToWrite(view, options));
    if (result == 0)
        result = SetMetadata(context, options, exif);
    if (result == 0)
        result = spng_set_option(context, SPNG_IMG_COMPRESSION_LEVEL, kPngCompressionLevel);
    // A palette's indexes are left to the library, which filters them as it
    // always did.
    if (result == 0 && layout != Layout::Indexed)
        result = spng_set_option(context, SPNG_FILTER_CHOICE, kPngColourFilters);
    // Starts progressive encoding without an image: the rows follow below, and
    // SPNG_ENCODE_FINALIZE closes the file after the last one.
    if (result == 0)
        result = spng_encode_image(context, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    // The bytes PNG needs, without the section's padding: 5 pixels of 4 bits take (20 + 7) / 8 =
    // 3, though the section's row occupies 4.
    const size_t rowBytes = layout == Layout::Indexed ? (static_cast<size_t>(view.width) * view.bitsPerPixel + 7) / 8
                            : layout == Layout::Rgba  ? static_cast<size_t>(view.width) * 4
                                                      : static_cast<size_t>(view.width) * 3;
    // Paletted rows are passed straight from the section and need no buffer.
    std::vector<BYTE> row(layout == Layout::Indexed ? 0 : rowBytes);
    // PNG stores the top row first, and pictureRow counts from the top even though the section is
    // bottom-up.
    for (int y = 0; result == 0 && y < view.height; ++y)
        result = spng_encode_row(context, PngRow(view, layout, y, row.data()), rowBytes);
    // SPNG_EOI is the normal answer to the last row, not a failure.
    if (result != 0 && result != SPNG_EOI) {
        error = std::string("the PNG library failed (") + spng_strerror(result) + ")";
        return false;
    }
    NoteBlocksNotCopied(options, output, notes);
    return true;
}

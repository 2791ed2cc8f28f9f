/*
 * Decides from the format table, the strip option and the picture itself which resolution and
 * palette opacities an output gets, and words a note for what is lost. The palette opacities and
 * the note about them rest on the same test, KeepsPaletteAlpha, so a format that holds them writes
 * them and another one reports them.
 */
#include "image_io/metadata_writer.h"

#include "image_io/format_table.h"

#include <cmath>

namespace {

std::string Quoted(const std::string &path)
{
    return "'" + path + "'";
}

// Whether the section's colour table (every entry its depth has) still
// starts with the input's palette.
bool StartsWithPalette(const std::vector<RGBQUAD> &table, const std::vector<RGBQUAD> &palette)
{
    // A longer table still matches: a 3-colour palette in a 4-bit section may come back with 16
    // entries, and only the first 3 are compared. `rgbReserved` is left out of the comparison.
    if (table.size() < palette.size())
        return false;
    for (size_t i = 0; i < palette.size(); ++i)
        if (table[i].rgbRed != palette[i].rgbRed || table[i].rgbGreen != palette[i].rgbGreen ||
            table[i].rgbBlue != palette[i].rgbBlue)
            return false;
    return true;
}

bool KeepsPaletteAlpha(const SectionView &view, const SaveOptions &options)
{
    // The opacities belong to palette positions, so they mean nothing once a filter has changed
    // the colours or the depth.
    return !options.metadata.paletteAlpha.empty() && view.bitsPerPixel <= 8 &&
           StartsWithPalette(view.colors, options.metadata.paletteColors);
}

} // namespace

void ResolutionToWrite(const SaveOptions &options, double &dpiX, double &dpiY)
{
    // Both directions must be known; one alone counts as none, and both results are then 0.
    const bool known = !options.strip && options.metadata.dpiX > 0 && options.metadata.dpiY > 0;
    const bool whole = Holds(options.format, kHoldsWholeDpi);
    dpiX = !known ? 0 : whole ? std::round(options.metadata.dpiX) : options.metadata.dpiX;
    dpiY = !known ? 0 : whole ? std::round(options.metadata.dpiY) : options.metadata.dpiY;
}

std::vector<BYTE> PaletteAlphaToWrite(const SectionView &view, const SaveOptions &options)
{
    if (!Holds(options.format, kHoldsPaletteAlpha) || !KeepsPaletteAlpha(view, options))
        return {};
    return options.metadata.paletteAlpha;
}

void NoteWhatIsNotKept(const SectionView &view, const SaveOptions &options, const std::string &output,
                       std::vector<std::string> &notes)
{
    const char *format = FormatName(options.format);
    // This note comes before the strip test because lost transparency changes how the picture
    // looks, while the notes below concern metadata that --strip drops on request.
    if (!Holds(options.format, kHoldsPaletteAlpha) && KeepsPaletteAlpha(view, options))
        notes.push_back(Quoted(output) + " is opaque: a " + format + " palette cannot hold the input's transparency");
    if (options.strip)
        return;
    if (!Holds(options.format, kHoldsExif) && !options.metadata.blocks().exif.empty())
        notes.push_back(Quoted(output) + " keeps no EXIF: kelhost writes " + format + " files without it");
    if (!Holds(options.format, kHoldsXmp) && !options.metadata.blocks().xmp.empty())
        notes.push_back(Quoted(output) + " keeps no XMP: kelhost writes " + format + " files without it");
    if (!Holds(options.format, kHoldsIptc) && !options.metadata.blocks().iptc.empty())
        notes.push_back(Quoted(output) + " keeps no IPTC: kelhost writes " + format + " files without it");
    if (!Holds(options.format, kHoldsProfile) && !options.metadata.profiles.empty())
        notes.push_back(Quoted(output) + " keeps no colour profile: kelhost writes " + format + " files without one");
    const bool holdsBlocks = Holds(options.format, FormatHolds(kHoldsExif | kHoldsXmp | kHoldsIptc | kHoldsTexts));
    if (!holdsBlocks && !options.metadata.blocks().texts.empty())
        notes.push_back(Quoted(output) + " keeps none of the input's metadata blocks: a " + format +
                        " file cannot hold them");
}

// The image formats kelhost reads and writes, one row each. Everything that
// names a format is built from these rows: the words --format and -o take,
// the messages and help that list formats, the workbench's file dialogs, a
// batch's output names, the reader chosen by a file's first bytes and the
// check of a file against the pixels it declares. A new format is a new row
// beside its reader and writer.
#pragma once

#include "image_io/image_files.h"
#include "image_io/image_source.h"

#include <cstdint>
#include <string>
#include <vector>

// What an output of the format keeps beside its pixels, as kelhost writes it.
enum FormatHolds : unsigned {
    kHoldsPaletteAlpha = 1 << 0, // each palette entry's opacity
    kHoldsProfile = 1 << 1,      // an ICC colour profile
    kHoldsExif = 1 << 2,
    kHoldsXmp = 1 << 3,
    kHoldsTexts = 1 << 4,        // a PNG's text chunks
    kHoldsWholeDpi = 1 << 6,     // a resolution in whole dots per inch only
    kHoldsIptc = 1 << 7,         // IPTC-IIM records
};

// The size a file's header declares.
struct DeclaredPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned bitsPerPixel = 0;
};

using FormatReader = bool (*)(const ImageSource &source, LoadedImage &loaded, std::string &error);
using FormatWriter = bool (*)(IStream *stream, const SectionView &view, const SaveOptions &options,
                              const std::string &output, std::string &error, std::vector<std::string> &notes);

struct ImageFormatRow {
    ImageFormat format;
    const char *name;                   // "JPEG", as messages and notes call it
    std::vector<std::string> words;     // its extensions, which --format takes too; the first names a batch's outputs
    std::vector<std::string> signatures; // the first bytes that tell a file of it, whatever its name ('?': any byte)
    FormatReader reader;
    FormatWriter writer;                // null: read, never written
    unsigned holds;                     // FormatHolds
    // What the header declares, false when it is not understood; null when
    // the format's reader is not checked against it.
    bool (*declares)(const ImageSource &source, DeclaredPixels &declared);
    // The fewest bytes a file of the format can hold such pixels in; null
    // when no bound is known.
    double (*leastBytes)(uint64_t width, uint64_t height, unsigned bitsPerPixel);
};

// Every format, in the order lists give them.
const std::vector<ImageFormatRow> &ImageFormats();

const ImageFormatRow &RowOf(ImageFormat format);

// The row whose signature the source starts with; null for none.
const ImageFormatRow *RowOfContents(const ImageSource &source);

bool Holds(ImageFormat format, FormatHolds piece);

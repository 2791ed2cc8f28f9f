// What a picture carries beside its pixels, read with them and written back
// where the output's format, and its writer, can hold it. What cannot be
// kept is said in a note, never lost without a word.
//
// Every format is read and written by the imaging libraries linked in
// (BMP by our own code), which keep EXIF, XMP, IPTC, the colour profile,
// the orientation, the resolution and a palette's transparency wherever
// the output's format has a place for them, across the formats too. The
// table in docs/host.md says what each format keeps.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// The EXIF block (from its byte-order mark on, see exif_block.h), the XMP
// packet, the IPTC records and a PNG's other text chunks, as the readers
// find them, for any output that can hold them.
struct EmbeddedBlocks {
    std::string exif;
    std::string xmp;
    std::string iptc; // IPTC-IIM records, as a JPEG's 8BIM resource 1028 and a TIFF's tag 33723 hold them
    struct Text {
        std::string keyword;
        std::string text; // UTF-8
    };
    std::vector<Text> texts; // tEXt, zTXt and iTXt but XMP's
};

struct ImageMetadata {
    double dpiX = 0; // 0: the file gives none
    double dpiY = 0;
    std::vector<std::string> profiles; // ICC colour profiles, as the file holds them
    std::vector<RGBQUAD> paletteColors; // the palette whose opacities these are
    std::vector<BYTE> paletteAlpha;     // each entry's opacity; empty when all are opaque
    int orientation = 0;                // EXIF orientation, 1 to 8; 0: the file gives none
    bool turnedUpright = false;         // the pixels were turned by it, so the output says 1
    // Shared, not copied, by every output made from the picture; null when
    // the file has none.
    std::shared_ptr<const EmbeddedBlocks> embedded;

    const EmbeddedBlocks &blocks() const
    {
        static const EmbeddedBlocks kNone;
        return embedded ? *embedded : kNone;
    }
};

// What a picture carries beside its pixels, read with them and written back
// where the output's format, and the system's codec for it, can hold it.
// What cannot be kept is said in a note, never lost without a word.
//
// Under the Wine this is tested on, the resolution is kept in every format
// and a palette's transparency in PNG; the codecs read colour profiles
// (PNG, TIFF) and metadata blocks (PNG, TIFF) but write neither, and the
// JPEG codec shows neither. The table in docs/host.md says what each format keeps.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

struct ImageMetadata {
    double dpiX = 0; // 0: the file gives none
    double dpiY = 0;
    std::vector<std::string> profiles; // ICC colour profiles, as the file holds them
    std::vector<RGBQUAD> paletteColors; // the palette whose opacities these are
    std::vector<BYTE> paletteAlpha;     // each entry's opacity; empty when all are opaque
    unsigned metadataBlocks = 0;        // EXIF, XMP, IPTC and the like, as the decoder counts them
    // The input's bytes, when it has blocks and no file they can be read
    // from again (it came on standard input); null otherwise.
    std::shared_ptr<const std::vector<BYTE>> blockSource;
    GUID container = {};                // the codec's format that holds them; none from a BMP
    int orientation = 0;                // EXIF orientation, 1 to 8; 0: the file gives none
    bool turnedUpright = false;         // the pixels were turned by it, so the output says 1
};

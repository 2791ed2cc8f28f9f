// What of the input's metadata an output is given, and the notes for each
// piece its format cannot hold.
#pragma once

#include "image_io/image_files.h"

#include <string>
#include <vector>

// The resolution to write: the input's, in whole dots per inch for a JPEG,
// which holds no other (its encoder would truncate 299.9994 to 299); 0 when
// the input had none or it is stripped, for the output to have none either.
void ResolutionToWrite(const SaveOptions &options, double &dpiX, double &dpiY);

// Each palette entry's opacity, when the picture still has the input's
// palette and the output can hold opacities (a PNG); otherwise empty.
std::vector<BYTE> PaletteAlphaToWrite(const SectionView &view, const SaveOptions &options);

// What the output's format cannot hold at all, as the table of formats
// says: a palette's transparency outside PNG, EXIF and XMP outside JPEG,
// PNG and TIFF, IPTC outside JPEG and TIFF, and colour profiles and
// metadata blocks in BMP.
void NoteWhatIsNotKept(const SectionView &view, const SaveOptions &options, const std::string &output,
                       std::vector<std::string> &notes);

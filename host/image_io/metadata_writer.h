// Puts what the input carried beside its pixels into an output being
// encoded, as far as the output's format and the system's codec for it
// allow, and notes each piece that could not be kept.
#pragma once

#include "image_files.h"

#include <wincodec.h>

#include <string>
#include <vector>

// The resolution to write: the input's, in whole dots per inch for a JPEG,
// which holds no other (its encoder would truncate 299.9994 to 299); 0 when
// the input had none or it is stripped, for the output to have none either.
void ResolutionToWrite(const SaveOptions &options, double &dpiX, double &dpiY);

// Each palette entry's opacity, when the picture still has the input's
// palette and the output can hold opacities (a PNG); otherwise empty.
std::vector<BYTE> PaletteAlphaToWrite(const SectionView &view, const SaveOptions &options);

// The colour profiles and metadata blocks, into `frame` (of the codec for
// `container`) after its pixel format is set. `output` names the file in
// the notes.
void WriteMetadata(IWICImagingFactory *factory, IWICBitmapFrameEncode *frame, const GUID &container,
                   const SaveOptions &options, const std::string &output, std::vector<std::string> &notes);

// What the output's format cannot hold at all, as the table of formats
// says: a palette's transparency outside PNG, EXIF and XMP outside JPEG and
// PNG, and colour profiles and metadata blocks in BMP.
void NoteWhatIsNotKept(const SectionView &view, const SaveOptions &options, const std::string &output,
                       std::vector<std::string> &notes);

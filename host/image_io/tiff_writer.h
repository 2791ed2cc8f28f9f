// Writes a section as a TIFF through libtiff, deflate-compressed (with the
// horizontal predictor for colour and grey, which photos pack better
// with): a palette picture as palette indexes (or grey, when its palette is
// the grey ramp of its depth), a picture with alpha as RGBA, any other as
// 8-bit RGB. The resolution, the orientation, the colour profile, EXIF, XMP
// and IPTC are kept (see tiff_tags.h).
#pragma once

#include "image_io/image_files.h"

#include <objidl.h>

#include <string>
#include <vector>

bool SaveTiff(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
              std::string &error, std::vector<std::string> &notes);

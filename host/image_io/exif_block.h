// A picture's EXIF block, read and edited through libexif. The block is
// kept as PNG's eXIf chunk holds it: the TIFF structure from its byte-order
// mark on, without the "Exif" header a JPEG's APP1 puts in front.
#pragma once

#include <string>

// The orientation the block gives, 1 to 8; 0 when it gives none.
int OrientationInExif(const std::string &exif);

// The resolution the block gives, in dots per inch: its X and Y
// resolution, in inches unless its unit says centimetres. False when it
// gives none, or only an aspect (a unit of none).
bool ResolutionInExif(const std::string &exif, double &dpiX, double &dpiY);

// The block with its orientation set to 1 and everything else kept; the
// block as it was when libexif cannot read it or it gives no orientation.
std::string ExifSayingUpright(const std::string &exif);

// The header a JPEG's APP1 puts before the block.
constexpr char kExifHeader[] = "Exif\0\0";
constexpr size_t kExifHeaderBytes = 6;

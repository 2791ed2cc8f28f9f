/*
 * Turns format words and file extensions into an ImageFormat and back. A path's extension is
 * looked up as a word, so both accept the same spellings.
 */
#include "image_format.h"

#include "lower_case.h"

std::optional<ImageFormat> FormatOfName(const std::string &name)
{
    const std::string word = Lower(name);
    if (word == "bmp")
        return ImageFormat::Bmp;
    if (word == "png")
        return ImageFormat::Png;
    if (word == "jpg" || word == "jpeg")
        return ImageFormat::Jpeg;
    if (word == "tif" || word == "tiff")
        return ImageFormat::Tiff;
    return std::nullopt;
}

std::optional<ImageFormat> FormatOfPath(const std::string &path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder: in "out.png/pic" the dot is at 3 and
    // the slash at 7, so no format is found.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    return FormatOfName(path.substr(dot + 1));
}

const char *ExtensionOf(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp:
        return ".bmp";
    case ImageFormat::Png:
        return ".png";
    case ImageFormat::Jpeg:
        return ".jpg";
    case ImageFormat::Tiff:
        return ".tif";
    }
    return ".bmp";
}

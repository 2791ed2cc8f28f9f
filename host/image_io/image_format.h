// The image file formats kelhost writes, chosen by the output's extension.
#pragma once

#include <optional>
#include <string>

enum class ImageFormat { Bmp, Png, Jpeg, Tiff };

// The format of a file name's extension (any case); none for an unknown one.
std::optional<ImageFormat> FormatOfPath(const std::string &path);

// The format a --format word names: bmp, png, jpg (or jpeg), tif (or tiff).
std::optional<ImageFormat> FormatOfName(const std::string &name);

// The extension a batch gives its outputs, with the dot: ".png".
const char *ExtensionOf(ImageFormat format);

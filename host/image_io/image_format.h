// The image file formats, and the names, extensions and lists of them that
// options, messages and dialogs give, all taken from the table of formats
// (format_table.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class ImageFormat { Bmp, Png, Jpeg, Tiff, Gif, Webp };

// What a batch writes an input in when its own format is not written, and
// what a Save dialog offers first.
constexpr ImageFormat kUsualOutput = ImageFormat::Png;

// Every format, in the order lists give them.
std::vector<ImageFormat> ImageFormatsInOrder();

bool IsWritten(ImageFormat format);

// The extensions of a format, without the dot: "jpg", "jpeg".
const std::vector<std::string> &ExtensionsOf(ImageFormat format);

// The written format of a file name's extension (any case); none for an
// unknown one or one kelhost only reads.
std::optional<ImageFormat> FormatOfPath(const std::string &path);

// The written format a --format word names: bmp, png, jpg (or jpeg), tif (or tiff).
std::optional<ImageFormat> FormatOfName(const std::string &name);

// Whether a file name's extension is that of any format kelhost reads.
bool IsImageName(const std::string &path);

// The extension a batch gives its outputs, with the dot: ".png".
const char *ExtensionOf(ImageFormat format);

// "PNG", for messages and notes.
const char *FormatName(ImageFormat format);

// The formats read, by name: "BMP, PNG, JPEG, TIFF, GIF or WebP".
std::string ReadFormatNames();

// Every word --format takes, in the table's order.
std::vector<std::string> WrittenFormatWords();

// The written formats' first words: "bmp, png, jpg or tif", or, with a
// separator, "bmp|png|jpg|tif".
std::string WrittenFormatChoices();
std::string WrittenFormatChoices(const char *separator);

// Every written extension: ".bmp, .png, .jpg, .jpeg, .tif or .tiff".
std::string WrittenExtensions();

// What a batch writes for inputs of the formats not written: "PNG for GIF";
// empty when every format read is written too.
std::string UsualOutputForUnwritten();

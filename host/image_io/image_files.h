// The one way the host reads and writes image files, whatever their format.
//
// Reading gives a bottom-up section at the file's own depth with its
// palette (see format_table.h for the formats and their readers),
// from a file or from standard input. Writing picks the format by the
// output's extension and replaces the target only once the new file is
// complete, or makes the whole file in memory for standard output.
//
// This is the folder's one public header: the formats, the loaded image and
// the view of a section come with it.
#pragma once

#include "image_io/image_format.h"
#include "image_io/loaded_image.h"
#include "image_io/orientation.h"
#include "image_io/section_view.h"

#include <string>

// What the messages and notes call the pictures read from standard input
// and written to standard output.
constexpr char kStandardInputName[] = "standard input";
constexpr char kStandardOutputName[] = "standard output";

bool LoadImageFile(const std::string &path, LoadedImage &loaded, std::string &error);

// The picture on standard input, read whole and known by its contents; an
// empty input is refused. Its metadata blocks are kept in memory, for an
// output of its format to copy.
bool LoadStandardInput(LoadedImage &loaded, std::string &error);

struct SaveOptions {
    ImageFormat format = ImageFormat::Bmp;
    int quality = 90; // a JPEG's, and a WebP's written lossy
    bool lossless = false; // a WebP, written lossless
    bool alpha = false; // a 32-bit picture's fourth byte is opacity
    // What the input carried beside its pixels, to be kept; with `strip`,
    // only the palette's transparency, which is part of the picture.
    ImageMetadata metadata;
    std::string metadataSource; // the input, whose metadata blocks are copied to an output of its format
    bool strip = false;
};

// False, with a one-line reason in `error`, when `image` is no section.
bool IsWritableImage(HBITMAP image, std::string &error);

// False, with a one-line reason in `error`; the target is then as it was.
// `notes` gets a line for each piece of metadata that could not be kept.
bool SaveImageFile(const std::string &path, HBITMAP image, const SaveOptions &options, std::string &error,
                   std::vector<std::string> &notes);

// The same to standard output: the whole file is made in memory first, so
// that a failure writes nothing at all; a reader that went away is a
// failure too.
bool SaveImageToStandardOutput(HBITMAP image, const SaveOptions &options, std::string &error,
                               std::vector<std::string> &notes);

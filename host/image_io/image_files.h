// The one way the host reads and writes image files, whatever their format.
//
// Reading gives a bottom-up section at the file's own depth with its
// palette (see bmp_reader.h and codec_reader.h for what each format gives).
// Writing picks the format by the output's extension and replaces the
// target only once the new file is complete.
//
// This is the folder's one public header: the formats, the loaded image and
// the view of a section come with it.
#pragma once

#include "image_format.h"
#include "loaded_image.h"
#include "orientation.h"
#include "section_view.h"

#include <string>

bool LoadImageFile(const std::string &path, LoadedImage &loaded, std::string &error);

struct SaveOptions {
    ImageFormat format = ImageFormat::Bmp;
    int jpegQuality = 90;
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

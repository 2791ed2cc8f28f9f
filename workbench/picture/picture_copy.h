// Copies of a picture (a section with its palette), which the undo history
// keeps and a filter run works on, so that the picture on screen is never
// the one a plug-in may damage.
#pragma once

#include "image_io/image_files.h"

#include <cstdint>
#include <string>

// A new section of the same size, depth, masks and colour table with the
// same pixels, and a copy of the palette. False, with a one-line reason in
// `error`, when `source` is no section or the system cannot make the copy.
bool CopyPicture(const LoadedImage &source, LoadedImage &copy, std::string &error);

// The memory a picture holds: its pixels, colour table and palette.
uint64_t PictureBytes(const LoadedImage &picture);

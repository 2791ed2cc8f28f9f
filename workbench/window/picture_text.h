// The status bar's texts about a picture: its size, its depth, and the
// pixel under the cursor as the picture stores it (an index with its
// colour, or the colour itself).
#pragma once

#include "image_io/image_files.h"

#include <string>

std::string SizeText(const LoadedImage &picture);
std::string DepthText(const LoadedImage &picture);
std::string ZoomText(double zoom);
// Column `x`, row `y` from the top.
std::string PixelText(const LoadedImage &picture, long x, long y);

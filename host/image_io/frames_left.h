// The note for a file of several frames (or pages) of which kelhost reads
// the first alone.
#pragma once

#include <string>

std::string FramesLeftNote(const std::string &name, unsigned frames);

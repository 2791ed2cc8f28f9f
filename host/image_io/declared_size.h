// Refuses a file too short for the picture it declares before a codec is
// given it: this runtime's JPEG codec decodes the whole frame as it opens
// the file, so 180 bytes declaring 20000 x 20000 grey pixels cost 400 MB
// and two seconds before any failure came back, and its PNG codec fails
// such a file with a bare "bad image" that says nothing of why.
#pragma once

#include <string>

// False, with a line for the user in `error`, when the file's header
// declares more pixels than its length can hold at the best compression
// its format allows: a PNG (deflate packs at most 1032 to 1), or a JPEG
// with Huffman coding (at least one bit for each 8 x 8 block). Other files,
// and headers not understood, pass: the codec judges them.
bool HoldsDeclaredPixels(const std::string &path, std::string &error);

// The application extensions in which a GIF holds an XMP packet and an ICC
// profile, as other programs write them.
//
// A profile is the extension's blocks, one after the other. An XMP packet
// is written raw, its own bytes standing for the blocks' lengths, so that
// a reader that knows nothing of it passes over it; a "magic trailer" of
// 257 bytes (1, then 255 down to 0) after it brings every such reader to
// the extension's end, wherever in it its count of lengths lands.
#pragma once

#include <cstddef>
#include <string>

constexpr char kGifXmpApplication[] = "XMP DataXMP";
constexpr char kGifProfileApplication[] = "ICCRGBG1012";
constexpr size_t kGifApplicationBytes = 11;

// The packet with the magic trailer after it, to be written as blocks.
std::string GifXmpWithTrailer(const std::string &packet);

// The packet from the blocks as read (each block's length byte and its
// data), without the magic trailer; empty when the trailer is not there.
std::string GifXmpFromBlocks(const std::string &blocks);

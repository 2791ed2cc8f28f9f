// TIFF files byte by byte (little-endian, one directory, one strip), for
// the kinds that the platform's codec cannot write: an orientation tag, a
// JPEG-compressed strip, a damaged directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TiffEntry {
    uint16_t tag;
    uint16_t type; // 3: SHORT, 4: LONG
    uint32_t count;
    uint32_t value; // or the offset of the values, for those that do not fit
};

// Where the bytes after the directory of `entries` entries start: `extra`
// goes there, and the strip right after it.
uint32_t TiffDataOffset(size_t entries);

// The header, the directory of `entries` (in rising tag order), `extra`,
// then `strip`.
std::string TiffBytes(const std::vector<TiffEntry> &entries, const std::string &extra, const std::string &strip);

// A 3 x 2 RGB TIFF whose list of strip sizes claims 65535 entries, running
// far past the end of the file: damaged as a cut copy can be, though its
// one strip is whole.
std::string TiffWithStripSizesPastItsEnd();

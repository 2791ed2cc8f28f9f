// The pieces of a PNG file that tests write or change by hand: numbers in
// its byte order, the check value that ends each chunk, chunks, a zlib
// stream, and whole small files for the kinds the platform's codec writes
// wrong.
#pragma once

#include <cstdint>
#include <string>

std::string BigEndian32(uint32_t value);

// The CRC-32 of a chunk's type and data, as its last four bytes hold it.
uint32_t Crc32(const std::string &bytes);

// A chunk: its length, type, data and check value.
std::string PngChunk(const std::string &type, const std::string &data);

// `data` in a zlib stream of stored (uncompressed) blocks, as IDAT and iCCP
// chunks hold it.
std::string ZlibStored(const std::string &data);

// A whole PNG of one IDAT: the signature, the header of `width` x `height`
// at `bitDepth` in `colourType` (0 grey, 2 RGB, ...), `rows` as they are
// stored (each with its filter byte first), the end.
std::string PngFile(uint32_t width, uint32_t height, int bitDepth, int colourType, const std::string &rows);

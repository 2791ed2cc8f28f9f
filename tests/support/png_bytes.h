// The pieces of a PNG file that tests write or change by hand: numbers in
// its byte order and the check value that ends each chunk.
#pragma once

#include <cstdint>
#include <string>

std::string BigEndian32(uint32_t value);

// The CRC-32 of a chunk's type and data, as its last four bytes hold it.
uint32_t Crc32(const std::string &bytes);

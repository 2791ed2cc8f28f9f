// Values of 1, 2, 4 or 8 bits packed into a row, the first in the high
// bits: a section's palette indexes, and a PNG's or TIFF's narrow samples,
// are laid out so.
#pragma once

#include <windows.h>

#include <cstdint>

inline unsigned PackedValue(const BYTE *row, unsigned bits, uint32_t x)
{
    if (bits == 8)
        return row[x];
    const unsigned perByte = 8 / bits;
    const unsigned shift = 8 - bits * (x % perByte + 1);
    return (row[x / perByte] >> shift) & ((1u << bits) - 1);
}

inline void PutPacked(BYTE *row, unsigned bits, uint32_t x, unsigned value)
{
    if (bits == 8) {
        row[x] = static_cast<BYTE>(value);
        return;
    }
    const unsigned perByte = 8 / bits;
    const unsigned shift = 8 - bits * (x % perByte + 1);
    const unsigned mask = ((1u << bits) - 1) << shift;
    row[x / perByte] = static_cast<BYTE>((row[x / perByte] & ~mask) | (value << shift));
}

// The 24-bit quarter turn's inner block with the byte shuffle of SSSE3: four
// source rows by four pixels at a time become four tile rows of twelve
// bytes, in four loads, twelve shuffles and interleaves and four stores,
// where SSE2 needs a load, a mask, a shift and an OR for every pixel.
//
// Built apart, with SSSE3 enabled for this file alone, and called only where
// the processor has it (see instruction_set.h). The file uses nothing but
// the intrinsics: an inline function of a shared header, compiled here,
// could be the copy the linker keeps for every caller, and would then run
// shuffles on processors without them.
#pragma once

#include <cstddef>
#include <cstdint>

// `highest` is the first pixel of a block of source rows r, r - 1, r - 2
// and r - 3 (each `stride` bytes below the one before), of which `columns`
// pixels are wanted and `readable` pixels lie in the row from there on.
// Pixel k goes to tile row k (`tileStride` bytes apart), bytes 0 to 11: its
// pixels of rows r, r - 1, r - 2 and r - 3 in that order. Bytes 12 to 15
// of each tile row written are overwritten with zeros. Only whole blocks of
// four pixels whose 16-byte loads stay inside the readable pixels are
// done; the answer is how many pixels were, a multiple of four.
size_t TurnFourRowsOfThreeBytesSsse3(const uint8_t *highest, size_t stride, size_t columns, size_t readable,
                                      uint8_t *tile, size_t tileStride);

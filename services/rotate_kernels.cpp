#include "rotate_kernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace {

// Source columns per tile, which are the tile's destination rows.
constexpr uint32_t kTileColumns = 64;
// A tile row holds a strip's pixels at 32 bits; a packed row needs a byte
// more at most, where the strip starts inside a destination byte.
constexpr size_t kTileRowBytes = kTurnStripRows * 4 + 4;

// One tile in destination order: row r is what destination row j0 + r gets
// from the strip. Filling it reads the source a cache line at a time, and
// each of its rows then goes out as one run of bytes.
struct Tile {
    BYTE rows[kTileColumns][kTileRowBytes];
};

// The part of the images that one tile covers.
struct TileArea {
    uint32_t first, end; // source rows
    uint32_t j0, j1;     // source columns
};

const BYTE *SourceRow(const QuarterTurn &turn, uint32_t row)
{
    return turn.source + row * turn.sourceStride;
}

BYTE *DestinationRow(const QuarterTurn &turn, uint32_t row)
{
    return turn.destination + row * turn.destinationStride;
}

// ---- 8, 16, 24 and 32 bits: whole bytes per pixel -------------------------
//
// Source row i lands in tile column end - 1 - i: the strip's last row is the
// tile's first column, as in the destination.

void CopyPixels(const QuarterTurn &turn, Tile &tile, const TileArea &area, uint32_t rowFrom, uint32_t rowTo,
                uint32_t columnFrom, uint32_t columnTo)
{
    const uint32_t pixelBytes = turn.bitsPerPixel / 8;
    for (uint32_t i = rowFrom; i < rowTo; ++i) {
        const BYTE *from = SourceRow(turn, i) + size_t(columnFrom) * pixelBytes;
        const size_t tileColumn = size_t(area.end - 1 - i) * pixelBytes;
        for (uint32_t j = columnFrom; j < columnTo; ++j, from += pixelBytes)
            std::memcpy(tile.rows[j - area.j0] + tileColumn, from, pixelBytes);
    }
}

// Eight rows of eight bytes, given last row first, become eight rows of
// eight bytes: three rounds of interleaving, bytes, then pairs, then fours.
void TransposeBytes8x8(const BYTE *const rows[8], uint32_t offset, BYTE *const out[8], size_t outOffset)
{
    __m128i r[8];
    for (int n = 0; n < 8; ++n)
        r[n] = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(rows[n] + offset));
    const __m128i a0 = _mm_unpacklo_epi8(r[0], r[1]), a1 = _mm_unpacklo_epi8(r[2], r[3]);
    const __m128i a2 = _mm_unpacklo_epi8(r[4], r[5]), a3 = _mm_unpacklo_epi8(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
    const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
    // Each of these holds two output rows, the first in its low half.
    const __m128i c[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2), _mm_unpacklo_epi32(b1, b3),
                          _mm_unpackhi_epi32(b1, b3)};
    for (int k = 0; k < 4; ++k) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out[2 * k] + outOffset), c[k]);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out[2 * k + 1] + outOffset), _mm_unpackhi_epi64(c[k], c[k]));
    }
}

// The same for eight rows of eight 16-bit pixels.
void TransposeWords8x8(const BYTE *const rows[8], uint32_t offset, BYTE *const out[8], size_t outOffset)
{
    __m128i r[8];
    for (int n = 0; n < 8; ++n)
        r[n] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[n] + offset));
    __m128i a[8];
    for (int n = 0; n < 4; ++n) {
        a[2 * n] = _mm_unpacklo_epi16(r[2 * n], r[2 * n + 1]);
        a[2 * n + 1] = _mm_unpackhi_epi16(r[2 * n], r[2 * n + 1]);
    }
    // b[k] holds rows 0-3 (k < 4) or 4-7 of output rows 2(k%4) and 2(k%4)+1.
    const __m128i b[8] = {_mm_unpacklo_epi32(a[0], a[2]), _mm_unpackhi_epi32(a[0], a[2]),
                          _mm_unpacklo_epi32(a[1], a[3]), _mm_unpackhi_epi32(a[1], a[3]),
                          _mm_unpacklo_epi32(a[4], a[6]), _mm_unpackhi_epi32(a[4], a[6]),
                          _mm_unpacklo_epi32(a[5], a[7]), _mm_unpackhi_epi32(a[5], a[7])};
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out[2 * k] + outOffset), _mm_unpacklo_epi64(b[k], b[k + 4]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out[2 * k + 1] + outOffset), _mm_unpackhi_epi64(b[k], b[k + 4]));
    }
}

// And for four rows of four 32-bit pixels.
void TransposeDwords4x4(const BYTE *const rows[4], uint32_t offset, BYTE *const out[4], size_t outOffset)
{
    __m128i r[4];
    for (int n = 0; n < 4; ++n)
        r[n] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[n] + offset));
    const __m128i a0 = _mm_unpacklo_epi32(r[0], r[1]), a1 = _mm_unpackhi_epi32(r[0], r[1]);
    const __m128i a2 = _mm_unpacklo_epi32(r[2], r[3]), a3 = _mm_unpackhi_epi32(r[2], r[3]);
    const __m128i c[4] = {_mm_unpacklo_epi64(a0, a2), _mm_unpackhi_epi64(a0, a2), _mm_unpacklo_epi64(a1, a3),
                          _mm_unpackhi_epi64(a1, a3)};
    for (int k = 0; k < 4; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out[k] + outOffset), c[k]);
}

using BlockTranspose = void (*)(const BYTE *const *, uint32_t, BYTE *const *, size_t);

// Square blocks of `side` pixels go through `transpose`; the rows and
// columns that do not fill a block are copied pixel by pixel.
void FillTileInBlocks(const QuarterTurn &turn, Tile &tile, const TileArea &area, uint32_t side,
                      BlockTranspose transpose)
{
    const uint32_t pixelBytes = turn.bitsPerPixel / 8;
    uint32_t i = area.first;
    for (; i + side <= area.end; i += side) {
        const BYTE *rows[8];
        for (uint32_t n = 0; n < side; ++n)
            rows[n] = SourceRow(turn, i + side - 1 - n); // last row first: it becomes the first column
        const size_t tileColumn = size_t(area.end - i - side) * pixelBytes;
        uint32_t j = area.j0;
        for (; j + side <= area.j1; j += side) {
            BYTE *out[8];
            for (uint32_t k = 0; k < side; ++k)
                out[k] = tile.rows[j - area.j0 + k];
            transpose(rows, j * pixelBytes, out, tileColumn);
        }
        CopyPixels(turn, tile, area, i, i + side, j, area.j1);
    }
    CopyPixels(turn, tile, area, i, area.end, area.j0, area.j1);
}

void FillTileWholeBytes(const QuarterTurn &turn, Tile &tile, const TileArea &area)
{
    switch (turn.bitsPerPixel) {
    case 8:
        FillTileInBlocks(turn, tile, area, 8, TransposeBytes8x8);
        break;
    case 16:
        FillTileInBlocks(turn, tile, area, 8, TransposeWords8x8);
        break;
    case 32:
        FillTileInBlocks(turn, tile, area, 4, TransposeDwords4x4);
        break;
    default:
        // Three-byte pixels fit no register pattern; the tile alone keeps
        // both images' accesses in whole cache lines.
        CopyPixels(turn, tile, area, area.first, area.end, area.j0, area.j1);
        break;
    }
}

void FlushTileWholeBytes(const QuarterTurn &turn, const Tile &tile, const TileArea &area)
{
    const uint32_t pixelBytes = turn.bitsPerPixel / 8;
    const size_t offset = size_t(turn.height - area.end) * pixelBytes;
    const size_t bytes = size_t(area.end - area.first) * pixelBytes;
    for (uint32_t j = area.j0; j < area.j1; ++j)
        std::memcpy(DestinationRow(turn, j) + offset, tile.rows[j - area.j0], bytes);
}

// ---- 1 and 4 bits: several pixels per byte --------------------------------
//
// The leftmost pixel of a byte is in its high bits. A tile row starts on the
// destination byte that holds the strip's first pixel, so tile bytes are
// destination bytes, and each destination byte is written once.

struct PackedSpan {
    uint32_t firstByte; // destination byte of the strip's first pixel (column height - end)
    uint32_t lastByte;  // ... and of its last pixel
    uint32_t firstBit;  // bit offset of the first pixel in the first byte, from the high end
    uint32_t endBit;    // bit offset just past the last pixel in the last byte
};

PackedSpan PackedSpanOf(const QuarterTurn &turn, const TileArea &area)
{
    const uint32_t bits = turn.bitsPerPixel;
    const uint32_t startBit = (turn.height - area.end) * bits;
    const uint32_t stopBit = (turn.height - area.first) * bits;
    PackedSpan span;
    span.firstByte = startBit / 8;
    span.lastByte = (stopBit - 1) / 8;
    span.firstBit = startBit % 8;
    span.endBit = stopBit - span.lastByte * 8;
    return span;
}

uint32_t ReadPackedPixel(const BYTE *row, uint32_t x, uint32_t bits)
{
    const uint32_t bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

void CopyPackedPixels(const QuarterTurn &turn, Tile &tile, const TileArea &area, const PackedSpan &span,
                      uint32_t rowFrom, uint32_t rowTo, uint32_t columnFrom, uint32_t columnTo)
{
    const uint32_t bits = turn.bitsPerPixel;
    for (uint32_t i = rowFrom; i < rowTo; ++i) {
        const BYTE *from = SourceRow(turn, i);
        const uint32_t bit = (turn.height - 1 - i) * bits - span.firstByte * 8;
        const uint32_t shift = 8 - bits - bit % 8;
        for (uint32_t j = columnFrom; j < columnTo; ++j)
            tile.rows[j - area.j0][bit / 8] |= static_cast<BYTE>(ReadPackedPixel(from, j, bits) << shift);
    }
}

// Eight source rows, the lowest first, each with 64 pixels from `offset`:
// after a byte transpose, each register holds one source byte of all eight
// rows, and its sign bits are then one destination byte. Doubling every byte
// brings the next pixel's bit up to the sign.
void GatherBits8x64(const BYTE *const rows[8], uint32_t offset, BYTE *const out[64], size_t outByte)
{
    __m128i r[8];
    for (int n = 0; n < 8; ++n)
        r[n] = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(rows[n] + offset));
    const __m128i a0 = _mm_unpacklo_epi8(r[0], r[1]), a1 = _mm_unpacklo_epi8(r[2], r[3]);
    const __m128i a2 = _mm_unpacklo_epi8(r[4], r[5]), a3 = _mm_unpacklo_epi8(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
    const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
    // Register q holds source bytes 2q (low half) and 2q + 1 (high half).
    __m128i c[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2), _mm_unpacklo_epi32(b1, b3),
                    _mm_unpackhi_epi32(b1, b3)};
    for (int q = 0; q < 4; ++q) {
        for (int t = 0; t < 8; ++t) {
            const int signs = _mm_movemask_epi8(c[q]);
            out[16 * q + t][outByte] = static_cast<BYTE>(signs);
            out[16 * q + 8 + t][outByte] = static_cast<BYTE>(signs >> 8);
            c[q] = _mm_add_epi8(c[q], c[q]);
        }
    }
}

// Two source rows, 32 pixels each from `offset`: the higher row is the
// destination's left pixel (high nibble), the lower row its right one.
// Pixel j of both rows makes destination row j's byte.
void GatherNibbles2x32(const BYTE *higher, const BYTE *lower, uint32_t offset, BYTE *const out[32], size_t outByte)
{
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(higher + offset));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + offset));
    const __m128i highNibbles = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i lowNibbles = _mm_set1_epi8(0x0F);
    // Even pixels are the high nibbles of the source bytes, odd ones the low.
    const __m128i even = _mm_or_si128(_mm_and_si128(high, highNibbles),
                                      _mm_and_si128(_mm_srli_epi16(low, 4), lowNibbles));
    const __m128i odd = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(high, 4), highNibbles),
                                     _mm_and_si128(low, lowNibbles));
    BYTE bytes[32];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes), _mm_unpacklo_epi8(even, odd));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes + 16), _mm_unpackhi_epi8(even, odd));
    for (int j = 0; j < 32; ++j)
        out[j][outByte] = bytes[j];
}

// Rows that make whole destination bytes together (8 at 1 bit, 2 at 4 bits,
// starting where height - row is a multiple of that) go through the
// gathers, over whole tiles; the rest pixel by pixel.
void FillTilePacked(const QuarterTurn &turn, Tile &tile, const TileArea &area, const PackedSpan &span)
{
    for (uint32_t j = area.j0; j < area.j1; ++j)
        std::memset(tile.rows[j - area.j0], 0, span.lastByte - span.firstByte + 1);

    const uint32_t group = 8 / turn.bitsPerPixel;
    const bool wholeTile = area.j1 - area.j0 == kTileColumns;
    uint32_t i = area.first;
    while (i < area.end && ((turn.height - i) % group != 0 || i + group > area.end || !wholeTile)) {
        CopyPackedPixels(turn, tile, area, span, i, i + 1, area.j0, area.j1);
        ++i;
    }
    BYTE *out[kTileColumns];
    for (uint32_t k = 0; k < kTileColumns; ++k)
        out[k] = tile.rows[k];
    const uint32_t offset = area.j0 * turn.bitsPerPixel / 8;
    for (; i + group <= area.end; i += group) {
        const size_t outByte = (turn.height - i - group) / group - span.firstByte;
        if (turn.bitsPerPixel == 1) {
            const BYTE *rows[8];
            for (uint32_t n = 0; n < 8; ++n)
                rows[n] = SourceRow(turn, i + n);
            GatherBits8x64(rows, offset, out, outByte);
        } else {
            GatherNibbles2x32(SourceRow(turn, i + 1), SourceRow(turn, i), offset, out, outByte);
            GatherNibbles2x32(SourceRow(turn, i + 1), SourceRow(turn, i), offset + 16, out + 32, outByte);
        }
    }
    CopyPackedPixels(turn, tile, area, span, i, area.end, area.j0, area.j1);
}

// The bytes at both ends may hold pixels of other strips, or padding: only
// the strip's own bits are put in.
void FlushTilePacked(const QuarterTurn &turn, const Tile &tile, const TileArea &area, const PackedSpan &span)
{
    const BYTE firstMask = static_cast<BYTE>(0xFF >> span.firstBit);
    const BYTE lastMask = static_cast<BYTE>(0xFF << (8 - span.endBit));
    const uint32_t bytes = span.lastByte - span.firstByte + 1;
    for (uint32_t j = area.j0; j < area.j1; ++j) {
        BYTE *to = DestinationRow(turn, j) + span.firstByte;
        const BYTE *from = tile.rows[j - area.j0];
        if (bytes == 1) {
            const BYTE mask = firstMask & lastMask;
            to[0] = static_cast<BYTE>((to[0] & ~mask) | (from[0] & mask));
            continue;
        }
        to[0] = static_cast<BYTE>((to[0] & ~firstMask) | (from[0] & firstMask));
        std::memcpy(to + 1, from + 1, bytes - 2);
        to[bytes - 1] = static_cast<BYTE>((to[bytes - 1] & ~lastMask) | (from[bytes - 1] & lastMask));
    }
}

void TurnStrip(const QuarterTurn &turn, Tile &tile, uint32_t first, uint32_t end)
{
    for (uint32_t j0 = 0; j0 < turn.width; j0 += kTileColumns) {
        const TileArea area = {first, end, j0, std::min(turn.width, j0 + kTileColumns)};
        if (turn.bitsPerPixel >= 8) {
            FillTileWholeBytes(turn, tile, area);
            FlushTileWholeBytes(turn, tile, area);
        } else {
            const PackedSpan span = PackedSpanOf(turn, area);
            FillTilePacked(turn, tile, area, span);
            FlushTilePacked(turn, tile, area, span);
        }
    }
}

} // namespace

uint32_t TurnStripEnd(uint32_t height, uint32_t first)
{
    const uint32_t rest = (height - first) % kTurnStripRows;
    return first + (rest != 0 ? rest : kTurnStripRows);
}

void TurnRowsLeft(const QuarterTurn &turn, uint32_t first, uint32_t end)
{
    Tile tile;
    for (uint32_t from = first; from < end;) {
        const uint32_t to = std::min(end, TurnStripEnd(turn.height, from));
        TurnStrip(turn, tile, from, to);
        from = to;
    }
}

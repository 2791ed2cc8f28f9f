#include "kernels/rotate_kernels.h"

#include "kernels/three_byte_turn_ssse3.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A tile is a block of source columns (its destination rows) by as many
// source rows as make 256 bytes of each destination row, gathered in a
// buffer in destination order and then written out a destination row at a
// time. Both ends want long runs: each destination row, and at these sizes
// each source row, lies in pages of its own, and memory serves a run of
// neighbouring lines far faster than the same number of lines a row apart.
// So the whole-byte depths read 512 pixels of each source row per tile, the
// buffer then being as large as the second-level cache takes with room to
// spare. The 1- and 4-bit gathers work on 64 pixels of a row.
//
// The 24-bit copy is the exception. It fills its tile rows four source
// rows at a time, with 16-byte stores of twelve bytes each, not with square
// block transposes, so its runs need not be 256 bytes: 256 source rows make
// 768 bytes of each destination row, over 128 columns, a quarter less time
// than runs of 192 bytes over 256 columns.
constexpr uint32_t kTileRunBytes = 256;
constexpr uint32_t kPackedTileColumns = 64;
constexpr uint32_t kWideTileColumns = 512;
// A tile row holds its run and a spare 16 bytes, so that rows start on 16
// bytes: a packed row needs a byte more where it starts inside a
// destination byte, and the 24-bit copy stores four bytes past its last
// pixel.
constexpr size_t kTileRowBytes = kTileRunBytes + 16;
constexpr uint32_t kThreeByteTileRows = 256;
constexpr uint32_t kThreeByteTileColumns = 128;
constexpr size_t kThreeByteRowBytes = kThreeByteTileRows * 3 + 16;

struct TileShape {
    uint32_t columns, rows;
};

// 256 bytes of each destination row (768 at 24 bits), rounded down to a
// power of two rows: a multiple of 8 that divides the strips, so tiles
// start on whole destination bytes.
TileShape TileShapeFor(uint32_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return {kPackedTileColumns, 2048};
    case 4:
        return {kPackedTileColumns, 512};
    case 8:
        return {kWideTileColumns, 256};
    case 16:
        return {kWideTileColumns, 128};
    case 24:
        return {kThreeByteTileColumns, kThreeByteTileRows};
    default:
        return {kWideTileColumns, 64};
    }
}

// 64 pixels at 4 bits, the most a gather reads of one row.
constexpr size_t kPackedCopyBytes = 32;

// One tile in destination order: row r is what destination row j0 + r gets
// from the strip. Beside it, for the last tile of a packed row, a copy of
// the source bytes that the gathers can read 64 pixels from without going
// past the row. The rows are one array, so that a kernel that writes many
// tile rows may step from one to the next.
struct alignas(16) Tile {
    BYTE rows[kWideTileColumns * kTileRowBytes];
    BYTE packedCopy[kTurnStripRows][kPackedCopyBytes];
    BYTE *Row(uint32_t r) { return rows + size_t(r) * kTileRowBytes; }
    const BYTE *Row(uint32_t r) const { return rows + size_t(r) * kTileRowBytes; }
    BYTE *ThreeByteRow(uint32_t r) { return rows + size_t(r) * kThreeByteRowBytes; }
    const BYTE *ThreeByteRow(uint32_t r) const { return rows + size_t(r) * kThreeByteRowBytes; }
};
static_assert(kThreeByteTileColumns * kThreeByteRowBytes <= sizeof(Tile::rows), "24-bit tiles fit the buffer");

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

// Asks for the lines of `bytes` bytes from `first` on in each of `rows`
// rows, `step` bytes apart. A tile reads a short run of each source row,
// each run a stream of its own that the processor's prefetcher does not
// follow; asked for one block of rows ahead (two groups at 24 bits), the
// runs arrive while the rows before them are turned (at 8192 x 8192 the
// turn takes a quarter to a third less time at 8, 16 and 24 bits, a tenth
// at 32). A prefetch never faults.
void FetchRows(const BYTE *first, ptrdiff_t step, uint32_t rows, size_t bytes)
{
    for (uint32_t r = 0; r < rows; ++r, first += step)
        for (size_t offset = 0; offset < bytes + 63; offset += 64)
            _mm_prefetch(reinterpret_cast<const char *>(first) + offset, _MM_HINT_T0);
}

// ---- 8, 16, 24 and 32 bits: whole bytes per pixel -------------------------
//
// Source row i lands in tile column end - 1 - i: the strip's last row is the
// tile's first column, as in the destination. Pixel sizes are template
// arguments, so that every copy compiles to plain moves, not calls.

template <size_t PixelBytes>
void CopyPixels(const QuarterTurn &turn, Tile &tile, const TileArea &area, uint32_t rowFrom, uint32_t rowTo,
                uint32_t columnFrom, uint32_t columnTo)
{
    for (uint32_t i = rowFrom; i < rowTo; ++i) {
        const BYTE *from = SourceRow(turn, i) + size_t(columnFrom) * PixelBytes;
        BYTE *to = tile.Row(columnFrom - area.j0) + size_t(area.end - 1 - i) * PixelBytes;
        for (uint32_t j = columnFrom; j < columnTo; ++j, from += PixelBytes, to += kTileRowBytes)
            std::memcpy(to, from, PixelBytes);
    }
}

// Every block transpose below is written out step by step, with no array
// of registers: the 32-bit target has eight vector registers, and an array
// indexed in a loop is kept on the stack, each step a store and a reload.
// The helpers are inline for the same reason: a call that is not folded
// into its loop passes its registers through memory.

inline __m128i Load8(const BYTE *from)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from));
}

inline __m128i Load16(const BYTE *from)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
}

inline void Store16(BYTE *to, __m128i bytes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), bytes);
}

// The low half to one tile row, the high half to the next.
inline void StoreHalves(BYTE *out, __m128i rows)
{
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), rows);
    _mm_storeh_pd(reinterpret_cast<double *>(out + kTileRowBytes), _mm_castsi128_pd(rows));
}

// The 8 x 8 byte transpose of eight rows of eight bytes, `step` bytes
// apart: three rounds of interleaving, bytes, then pairs, then fours.
// Register k holds output rows 2k (low half) and 2k + 1 (high half);
// output row m is byte m of every input row, in row order.
struct Bytes8x8 {
    __m128i rows01, rows23, rows45, rows67;
};

inline Bytes8x8 TransposeBytes(const BYTE *first, ptrdiff_t step)
{
    const __m128i a0 = _mm_unpacklo_epi8(Load8(first), Load8(first + step));
    const __m128i a1 = _mm_unpacklo_epi8(Load8(first + 2 * step), Load8(first + 3 * step));
    const __m128i a2 = _mm_unpacklo_epi8(Load8(first + 4 * step), Load8(first + 5 * step));
    const __m128i a3 = _mm_unpacklo_epi8(Load8(first + 6 * step), Load8(first + 7 * step));
    const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
    const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
    return {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2), _mm_unpacklo_epi32(b1, b3),
            _mm_unpackhi_epi32(b1, b3)};
}

// Eight rows of eight bytes, given last row first, become eight tile rows.
struct TransposeBytes8x8 {
    static constexpr uint32_t kSide = 8;
    static void Run(const BYTE *lastRow, ptrdiff_t rowStep, BYTE *out)
    {
        const Bytes8x8 t = TransposeBytes(lastRow, rowStep);
        StoreHalves(out, t.rows01);
        StoreHalves(out + 2 * kTileRowBytes, t.rows23);
        StoreHalves(out + 4 * kTileRowBytes, t.rows45);
        StoreHalves(out + 6 * kTileRowBytes, t.rows67);
    }
};

// Eight rows of eight 16-bit pixels, in 16-byte loads and stores: the
// pairs and the fours of each four rows on their own, then the eights of
// both halves together. A tenth less time than 4 x 4 blocks of 8-byte
// loads and stores, whose loads and stores were as many as their pixels.
struct TransposeWords8x8 {
    static constexpr uint32_t kSide = 8;

    // Rows `first` to `first` + 3: register k holds pixels 2k and 2k + 1
    // of the four rows, each pixel's four side by side.
    struct Fours {
        __m128i pixels01, pixels23, pixels45, pixels67;
    };
    static Fours TransposeFour(const BYTE *first, ptrdiff_t rowStep)
    {
        const __m128i r0 = Load16(first), r1 = Load16(first + rowStep);
        const __m128i a0 = _mm_unpacklo_epi16(r0, r1), a1 = _mm_unpackhi_epi16(r0, r1);
        const __m128i r2 = Load16(first + 2 * rowStep), r3 = Load16(first + 3 * rowStep);
        const __m128i a2 = _mm_unpacklo_epi16(r2, r3), a3 = _mm_unpackhi_epi16(r2, r3);
        return {_mm_unpacklo_epi32(a0, a2), _mm_unpackhi_epi32(a0, a2), _mm_unpacklo_epi32(a1, a3),
                _mm_unpackhi_epi32(a1, a3)};
    }

    static void StorePair(BYTE *out, __m128i upper, __m128i lower)
    {
        Store16(out, _mm_unpacklo_epi64(upper, lower));
        Store16(out + kTileRowBytes, _mm_unpackhi_epi64(upper, lower));
    }

    static void Run(const BYTE *lastRow, ptrdiff_t rowStep, BYTE *out)
    {
        const Fours upper = TransposeFour(lastRow, rowStep);
        const Fours lower = TransposeFour(lastRow + 4 * rowStep, rowStep);
        StorePair(out, upper.pixels01, lower.pixels01);
        StorePair(out + 2 * kTileRowBytes, upper.pixels23, lower.pixels23);
        StorePair(out + 4 * kTileRowBytes, upper.pixels45, lower.pixels45);
        StorePair(out + 6 * kTileRowBytes, upper.pixels67, lower.pixels67);
    }
};

// And four rows of four 32-bit pixels.
struct TransposeDwords4x4 {
    static constexpr uint32_t kSide = 4;
    static void Run(const BYTE *lastRow, ptrdiff_t rowStep, BYTE *out)
    {
        const __m128i r0 = Load16(lastRow), r1 = Load16(lastRow + rowStep);
        const __m128i r2 = Load16(lastRow + 2 * rowStep), r3 = Load16(lastRow + 3 * rowStep);
        const __m128i a0 = _mm_unpacklo_epi32(r0, r1), a1 = _mm_unpackhi_epi32(r0, r1);
        const __m128i a2 = _mm_unpacklo_epi32(r2, r3), a3 = _mm_unpackhi_epi32(r2, r3);
        Store16(out, _mm_unpacklo_epi64(a0, a2));
        Store16(out + kTileRowBytes, _mm_unpackhi_epi64(a0, a2));
        Store16(out + 2 * kTileRowBytes, _mm_unpacklo_epi64(a1, a3));
        Store16(out + 3 * kTileRowBytes, _mm_unpackhi_epi64(a1, a3));
    }
};

// Square blocks of Transpose::kSide pixels go through the transpose; the
// rows and columns that do not fill a block are copied pixel by pixel.
template <size_t PixelBytes, typename Transpose>
void FillTileInBlocks(const QuarterTurn &turn, Tile &tile, const TileArea &area)
{
    constexpr uint32_t side = Transpose::kSide;
    const ptrdiff_t rowStep = -static_cast<ptrdiff_t>(turn.sourceStride);
    uint32_t i = area.first;
    const size_t runBytes = size_t(area.j1 - area.j0) * PixelBytes;
    for (; i + side <= area.end; i += side) {
        if (i + 2 * side <= area.end)
            FetchRows(SourceRow(turn, i + side) + area.j0 * PixelBytes, -rowStep, side, runBytes);
        // The block's last row comes first: it becomes the first column.
        const BYTE *lastRow = SourceRow(turn, i + side - 1);
        const size_t tileColumn = size_t(area.end - i - side) * PixelBytes;
        uint32_t j = area.j0;
        for (; j + side <= area.j1; j += side)
            Transpose::Run(lastRow + j * PixelBytes, rowStep, tile.Row(j - area.j0) + tileColumn);
        CopyPixels<PixelBytes>(turn, tile, area, i, i + side, j, area.j1);
    }
    CopyPixels<PixelBytes>(turn, tile, area, i, area.end, area.j0, area.j1);
}

// Three-byte pixels fit no SSE2 transpose, but four source rows of one
// column are twelve bytes of one tile row. With SSSE3 a block of four
// columns of the four rows is shuffled into place at once
// (three_byte_turn_ssse3.h), and the loop here only takes the columns at a
// row's end. With SSE2 alone each pixel is loaded as four bytes into a
// register of its own, its fourth byte cleared, moved to its place in the
// twelve and put in with the others, and the twelve go out in one 16-byte
// store. A load and a store per pixel cost twice as much here: the store,
// not the copy, is what a pixel costs. The store's last four bytes land on
// the next group's place, which the next four source rows down overwrite,
// so groups go from the strip's last row up; the tile rows have room for
// the spare bytes of the last group. A load's fourth byte is the next
// pixel's, so a row's last pixel is read as three bytes.

inline __m128i LoadPixel(const BYTE *from)
{
    int32_t bytes;
    std::memcpy(&bytes, from, 4);
    return _mm_cvtsi32_si128(bytes);
}

inline __m128i LoadLastPixel(const BYTE *from)
{
    int32_t bytes = 0;
    std::memcpy(&bytes, from, 3);
    return _mm_cvtsi32_si128(bytes);
}

// Pixels of rows i, i - 1, i - 2 and i - 3 side by side, row i first: the
// last one keeps its fourth byte, which the next group overwrites.
inline __m128i FourPixels(__m128i top, __m128i second, __m128i third, __m128i bottom)
{
    const __m128i pixel = _mm_cvtsi32_si128(0x00FFFFFF);
    const __m128i upper = _mm_or_si128(_mm_and_si128(top, pixel), _mm_slli_si128(_mm_and_si128(second, pixel), 3));
    const __m128i lower = _mm_or_si128(_mm_slli_si128(_mm_and_si128(third, pixel), 6), _mm_slli_si128(bottom, 9));
    return _mm_or_si128(upper, lower);
}

void FillTileThreeBytes(const QuarterTurn &turn, Tile &tile, const TileArea &area, InstructionSet instructions)
{
    const uint32_t wideEnd = std::min(area.j1, turn.width - 1);
    const size_t stride = turn.sourceStride;
    const size_t runBytes = size_t(area.j1 - area.j0) * 3;
    uint32_t i = area.end;
    for (; i >= area.first + 4; i -= 4) {
        const BYTE *from = SourceRow(turn, i - 1) + size_t(area.j0) * 3;
        if (i >= area.first + 12)
            FetchRows(from - 8 * stride, -static_cast<ptrdiff_t>(stride), 4, runBytes);
        BYTE *to = tile.ThreeByteRow(0) + size_t(area.end - i) * 3;
        uint32_t j = area.j0;
        if (instructions == InstructionSet::Ssse3) {
            // Blocks of four columns; the SSE2 loop below takes the last few.
            const size_t done = TurnFourRowsOfThreeBytesSsse3(from, stride, area.j1 - j, turn.width - j, to,
                                                              kThreeByteRowBytes);
            j += uint32_t(done);
            from += 3 * done;
            to += done * kThreeByteRowBytes;
        }
        for (; j < wideEnd; ++j, from += 3, to += kThreeByteRowBytes)
            Store16(to, FourPixels(LoadPixel(from), LoadPixel(from - stride), LoadPixel(from - 2 * stride),
                                   LoadPixel(from - 3 * stride)));
        if (j < area.j1)
            Store16(to, FourPixels(LoadLastPixel(from), LoadLastPixel(from - stride),
                                   LoadLastPixel(from - 2 * stride), LoadLastPixel(from - 3 * stride)));
    }
    // The rows left over, fewer than four, one at a time in the same way.
    for (; i-- > area.first;) {
        const BYTE *from = SourceRow(turn, i) + size_t(area.j0) * 3;
        BYTE *to = tile.ThreeByteRow(0) + size_t(area.end - 1 - i) * 3;
        uint32_t j = area.j0;
        for (; j < wideEnd; ++j, from += 3, to += kThreeByteRowBytes)
            std::memcpy(to, from, 4);
        if (j < area.j1)
            std::memcpy(to, from, 3);
    }
}

void FillTileWholeBytes(const QuarterTurn &turn, Tile &tile, const TileArea &area, InstructionSet instructions)
{
    switch (turn.bitsPerPixel) {
    case 8:
        FillTileInBlocks<1, TransposeBytes8x8>(turn, tile, area);
        break;
    case 16:
        FillTileInBlocks<2, TransposeWords8x8>(turn, tile, area);
        break;
    case 32:
        FillTileInBlocks<4, TransposeDwords4x4>(turn, tile, area);
        break;
    default:
        FillTileThreeBytes(turn, tile, area, instructions);
        break;
    }
}

// A run of tile bytes to the destination. The run goes past the cache:
// each destination row gets its run once a strip, and reading its lines in
// first, only to overwrite them, would cost as much memory traffic as the
// write itself. Where the destination stride is a multiple of 16 bytes,
// every run goes out whole that way, 16 bytes a store. In other images
// only the whole lines inside a run do, and the parts of lines at its ends,
// which it shares with the neighbouring runs, go through the cache: parts
// of lines written past the cache there, in some rows and not in others,
// cost far more than the reads (measured at 8100 rows of 1 to 3 bytes a
// pixel), while with every row on 16 bytes they cost less.
void CopyRun(BYTE *to, const BYTE *from, size_t bytes, bool rowsOn16Bytes)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(to);
    const bool whole = rowsOn16Bytes && start % 16 == 0 && bytes % 16 == 0;
    const size_t head = whole ? 0 : std::min(bytes, size_t((64 - start % 64) % 64));
    const size_t streamed = whole ? bytes : (bytes - head) / 64 * 64;
    const size_t tail = head + streamed;
    if (head != 0)
        std::memcpy(to, from, head);
    for (size_t offset = head; offset < tail; offset += 16)
        _mm_stream_si128(reinterpret_cast<__m128i *>(to + offset),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + offset)));
    if (tail != bytes)
        std::memcpy(to + tail, from + tail, bytes - tail);
}

bool RowsOn16Bytes(const QuarterTurn &turn)
{
    return reinterpret_cast<uintptr_t>(turn.destination) % 16 == 0 && turn.destinationStride % 16 == 0;
}

void FlushTileWholeBytes(const QuarterTurn &turn, const Tile &tile, const TileArea &area)
{
    const uint32_t pixelBytes = turn.bitsPerPixel / 8;
    const size_t offset = size_t(turn.height - area.end) * pixelBytes;
    const size_t bytes = size_t(area.end - area.first) * pixelBytes;
    const bool rowsOn16Bytes = RowsOn16Bytes(turn);
    for (uint32_t j = area.j0; j < area.j1; ++j) {
        const BYTE *run = pixelBytes == 3 ? tile.ThreeByteRow(j - area.j0) : tile.Row(j - area.j0);
        CopyRun(DestinationRow(turn, j) + offset, run, bytes, rowsOn16Bytes);
    }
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
            tile.Row(j - area.j0)[bit / 8] |= static_cast<BYTE>(ReadPackedPixel(from, j, bits) << shift);
    }
}

// The sign bits of the low and the high eight bytes go to two tile rows;
// doubling every byte then brings each byte's next bit up to its sign.
inline __m128i StoreSigns(__m128i bytes, BYTE *low, BYTE *high)
{
    const int signs = _mm_movemask_epi8(bytes);
    *low = static_cast<BYTE>(signs);
    *high = static_cast<BYTE>(signs >> 8);
    return _mm_add_epi8(bytes, bytes);
}

// Sixteen source bytes, each of eight rows' pixels, to the sixteen tile rows
// from `low` on: bit by bit from the top, the low eight bytes' signs to
// tile rows 0 to 7, the high eight bytes' to rows 8 to 15.
inline void StoreBitPlanes(__m128i bytes, BYTE *low)
{
    constexpr size_t P = kTileRowBytes;
    BYTE *high = low + 8 * P;
    bytes = StoreSigns(bytes, low, high);
    bytes = StoreSigns(bytes, low + P, high + P);
    bytes = StoreSigns(bytes, low + 2 * P, high + 2 * P);
    bytes = StoreSigns(bytes, low + 3 * P, high + 3 * P);
    bytes = StoreSigns(bytes, low + 4 * P, high + 4 * P);
    bytes = StoreSigns(bytes, low + 5 * P, high + 5 * P);
    bytes = StoreSigns(bytes, low + 6 * P, high + 6 * P);
    StoreSigns(bytes, low + 7 * P, high + 7 * P);
}

// Eight source rows, the lowest first, each with 64 pixels: after a byte
// transpose, each register holds two source bytes of all eight rows, and
// the sign bits of each byte column are one destination byte. `out` is
// tile row 0 at the destination byte; tile row k is source pixel k.
inline void GatherBits8x64(const BYTE *lowestRow, size_t stride, BYTE *out)
{
    const Bytes8x8 t = TransposeBytes(lowestRow, static_cast<ptrdiff_t>(stride));
    StoreBitPlanes(t.rows01, out);
    StoreBitPlanes(t.rows23, out + 16 * kTileRowBytes);
    StoreBitPlanes(t.rows45, out + 32 * kTileRowBytes);
    StoreBitPlanes(t.rows67, out + 48 * kTileRowBytes);
}

// The same for sixteen rows, two destination bytes in each tile row, one
// 16-bit store: each byte column of the higher eight rows' transpose beside
// the same column of the lower eight's, the higher rows in the low byte,
// which comes first in the destination. `out` is tile row 0 at the higher
// rows' destination byte. Half the stores of two eight-row gathers.
inline __m128i StoreSignPairs(__m128i bytes, BYTE *out)
{
    const uint16_t signs = static_cast<uint16_t>(_mm_movemask_epi8(bytes));
    std::memcpy(out, &signs, sizeof(signs));
    return _mm_add_epi8(bytes, bytes);
}

inline void StoreBitPlanePairs(__m128i bytes, BYTE *out)
{
    constexpr size_t P = kTileRowBytes;
    bytes = StoreSignPairs(bytes, out);
    bytes = StoreSignPairs(bytes, out + P);
    bytes = StoreSignPairs(bytes, out + 2 * P);
    bytes = StoreSignPairs(bytes, out + 3 * P);
    bytes = StoreSignPairs(bytes, out + 4 * P);
    bytes = StoreSignPairs(bytes, out + 5 * P);
    bytes = StoreSignPairs(bytes, out + 6 * P);
    StoreSignPairs(bytes, out + 7 * P);
}

// Source byte columns 2q and 2q + 1 of both halves (`lower`, `higher`: one
// register of each transpose) to tile rows 16q to 16q + 15.
inline void StoreBytePairColumns(__m128i lower, __m128i higher, BYTE *out)
{
    StoreBitPlanePairs(_mm_unpacklo_epi64(higher, lower), out);
    StoreBitPlanePairs(_mm_unpackhi_epi64(higher, lower), out + 8 * kTileRowBytes);
}

inline void GatherBits16x64(const BYTE *lowestRow, size_t stride, BYTE *out)
{
    const ptrdiff_t step = static_cast<ptrdiff_t>(stride);
    const Bytes8x8 lower = TransposeBytes(lowestRow, step);
    const Bytes8x8 higher = TransposeBytes(lowestRow + 8 * step, step);
    StoreBytePairColumns(lower.rows01, higher.rows01, out);
    StoreBytePairColumns(lower.rows23, higher.rows23, out + 16 * kTileRowBytes);
    StoreBytePairColumns(lower.rows45, higher.rows45, out + 32 * kTileRowBytes);
    StoreBytePairColumns(lower.rows67, higher.rows67, out + 48 * kTileRowBytes);
}

// Sixteen bytes of a higher and a lower source row (32 pixels each) become
// 32 destination bytes, one per pixel: the higher row's pixel in the high
// nibble, the lower row's in the low. `even` gets the bytes of the even
// pixels (the source bytes' high nibbles), `odd` those of the odd ones.
inline void PairNibbles(__m128i high, __m128i low, __m128i &even, __m128i &odd)
{
    const __m128i highNibbles = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i lowNibbles = _mm_set1_epi8(0x0F);
    even = _mm_or_si128(_mm_and_si128(high, highNibbles), _mm_and_si128(_mm_srli_epi16(low, 4), lowNibbles));
    odd = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(high, 4), highNibbles), _mm_and_si128(low, lowNibbles));
}

// Two source rows, 32 pixels each from `offset`: the higher row is the
// destination's left pixel (high nibble), the lower row its right one.
// Pixel j of both rows makes destination row j's byte.
inline void GatherNibbles2x32(const BYTE *higher, const BYTE *lower, uint32_t offset, BYTE *out)
{
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(higher + offset));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + offset));
    __m128i even, odd;
    PairNibbles(high, low, even, odd);
    BYTE bytes[32];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes), _mm_unpacklo_epi8(even, odd));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes + 16), _mm_unpackhi_epi8(even, odd));
    for (int j = 0; j < 32; ++j)
        out[j * kTileRowBytes] = bytes[j];
}

// Eight pairs of source rows, 32 pixels each from `offset`, the lowest pair
// first: each pair makes one destination byte of 32 destination rows (as
// above), and the eight pairs' bytes stand side by side in those rows, the
// highest pair leftmost. A byte transpose of the eight pairs' results gives
// each destination row its eight bytes in one store.
inline void GatherNibbles16x32(const BYTE *lowestRow, size_t stride, uint32_t offset, BYTE *out, size_t outByte)
{
    __m128i even[8], odd[8]; // index n: pair 7 - n, so the leftmost byte comes first
    for (int pair = 0; pair < 8; ++pair) {
        const BYTE *lower = lowestRow + 2 * pair * stride;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + offset));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + stride + offset));
        PairNibbles(high, low, even[7 - pair], odd[7 - pair]);
    }
    // Register k of `rows` holds the bytes of source pixel k of each pair;
    // even[k] went to destination row 2k, odd[k] to 2k + 1.
    for (int parity = 0; parity < 2; ++parity) {
        const __m128i *r = parity == 0 ? even : odd;
        __m128i a[8];
        for (int n = 0; n < 4; ++n) {
            a[2 * n] = _mm_unpacklo_epi8(r[2 * n], r[2 * n + 1]);
            a[2 * n + 1] = _mm_unpackhi_epi8(r[2 * n], r[2 * n + 1]);
        }
        for (int half = 0; half < 2; ++half) {
            // Columns 8 * half to 8 * half + 7 of the sixteen.
            const __m128i b0 = _mm_unpacklo_epi16(a[half], a[2 + half]);
            const __m128i b1 = _mm_unpackhi_epi16(a[half], a[2 + half]);
            const __m128i b2 = _mm_unpacklo_epi16(a[4 + half], a[6 + half]);
            const __m128i b3 = _mm_unpackhi_epi16(a[4 + half], a[6 + half]);
            const __m128i c[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2),
                                  _mm_unpacklo_epi32(b1, b3), _mm_unpackhi_epi32(b1, b3)};
            for (int k = 0; k < 4; ++k) {
                const int column = 8 * half + 2 * k;
                BYTE *first = out + size_t(2 * column + parity) * kTileRowBytes + outByte;
                BYTE *second = out + size_t(2 * (column + 1) + parity) * kTileRowBytes + outByte;
                _mm_storel_epi64(reinterpret_cast<__m128i *>(first), c[k]);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(second), _mm_unpackhi_epi64(c[k], c[k]));
            }
        }
    }
}

// The source bytes of a tile's columns, row by row: the images' own rows,
// or for the last tile of a row the tile's copy of them.
struct PackedTileSource {
    const BYTE *first; // the tile's first byte in source row `firstRow`
    size_t stride;
    uint32_t firstRow;
    const BYTE *Row(uint32_t i) const { return first + size_t(i - firstRow) * stride; }
};

PackedTileSource PackedSourceOf(const QuarterTurn &turn, const TileArea &area, Tile &tile)
{
    const uint32_t offset = area.j0 * turn.bitsPerPixel / 8;
    if (area.j1 - area.j0 == kPackedTileColumns)
        return {SourceRow(turn, area.first) + offset, turn.sourceStride, area.first};
    // Bytes past the row's last pixel are zeros here; they only reach tile
    // rows that are not flushed.
    const size_t bytes = ((area.j1 - area.j0) * turn.bitsPerPixel + 7) / 8;
    for (uint32_t i = area.first; i < area.end; ++i) {
        BYTE *row = tile.packedCopy[i - area.first];
        std::memcpy(row, SourceRow(turn, i) + offset, bytes);
        std::memset(row + bytes, 0, kPackedCopyBytes - bytes);
    }
    return {tile.packedCopy[0], kPackedCopyBytes, area.first};
}

// Rows that make whole destination bytes together (8 at 1 bit, 2 at 4 bits,
// starting where height - row is a multiple of that) go through the
// gathers; the rest pixel by pixel.
void FillTilePacked(const QuarterTurn &turn, Tile &tile, const TileArea &area, const PackedSpan &span)
{
    const uint32_t group = 8 / turn.bitsPerPixel;
    // Pixel by pixel, bits are put in one at a time, onto zeros; the gathers
    // write whole bytes, so a tile that needs no single pixels needs no zeros.
    const bool gathersOnly = (turn.height - area.first) % group == 0 && (turn.height - area.end) % group == 0;
    if (!gathersOnly)
        for (uint32_t j = area.j0; j < area.j1; ++j)
            std::memset(tile.Row(j - area.j0), 0, span.lastByte - span.firstByte + 1);

    uint32_t i = area.first;
    while (i < area.end && ((turn.height - i) % group != 0 || i + group > area.end)) {
        CopyPackedPixels(turn, tile, area, span, i, i + 1, area.j0, area.j1);
        ++i;
    }
    const PackedTileSource source = PackedSourceOf(turn, area, tile);
    for (; i + group <= area.end; i += group) {
        const size_t outByte = (turn.height - i - group) / group - span.firstByte;
        if (turn.bitsPerPixel == 4 && i + 16 <= area.end) {
            // Eight pairs at once; the byte of the highest pair is the leftmost.
            GatherNibbles16x32(source.Row(i), source.stride, 0, tile.Row(0), outByte - 7);
            GatherNibbles16x32(source.Row(i), source.stride, 16, tile.Row(32), outByte - 7);
            i += 14;
        } else if (turn.bitsPerPixel == 1 && i + 16 <= area.end) {
            GatherBits16x64(source.Row(i), source.stride, tile.Row(0) + outByte - 1);
            i += 8;
        } else if (turn.bitsPerPixel == 1) {
            GatherBits8x64(source.Row(i), source.stride, tile.Row(0) + outByte);
        } else {
            GatherNibbles2x32(source.Row(i + 1), source.Row(i), 0, tile.Row(0) + outByte);
            GatherNibbles2x32(source.Row(i + 1), source.Row(i), 16, tile.Row(32) + outByte);
        }
    }
    CopyPackedPixels(turn, tile, area, span, i, area.end, area.j0, area.j1);
}

// The bytes at both ends may hold pixels of other strips, or padding: only
// the strip's own bits are put in. The bytes between go first: a read of a
// fresh page of the new image maps the shared page of zeros, and the first
// write then takes a second fault to copy it; written first, the page is
// the image's own when its end bytes are read.
void FlushTilePacked(const QuarterTurn &turn, const Tile &tile, const TileArea &area, const PackedSpan &span)
{
    const BYTE firstMask = static_cast<BYTE>(0xFF >> span.firstBit);
    const BYTE lastMask = static_cast<BYTE>(0xFF << (8 - span.endBit));
    const uint32_t bytes = span.lastByte - span.firstByte + 1;
    const bool wholeBytes = span.firstBit == 0 && span.endBit == 8;
    const bool rowsOn16Bytes = RowsOn16Bytes(turn);
    for (uint32_t j = area.j0; j < area.j1; ++j) {
        BYTE *to = DestinationRow(turn, j) + span.firstByte;
        const BYTE *from = tile.Row(j - area.j0);
        if (wholeBytes) {
            CopyRun(to, from, bytes, rowsOn16Bytes);
            continue;
        }
        if (bytes == 1) {
            const BYTE mask = firstMask & lastMask;
            to[0] = static_cast<BYTE>((to[0] & ~mask) | (from[0] & mask));
            continue;
        }
        std::memcpy(to + 1, from + 1, bytes - 2);
        to[0] = static_cast<BYTE>((to[0] & ~firstMask) | (from[0] & firstMask));
        to[bytes - 1] = static_cast<BYTE>((to[bytes - 1] & ~lastMask) | (from[bytes - 1] & lastMask));
    }
}

void TurnTile(const QuarterTurn &turn, Tile &tile, const TileArea &area, InstructionSet instructions)
{
    if (turn.bitsPerPixel >= 8) {
        FillTileWholeBytes(turn, tile, area, instructions);
        FlushTileWholeBytes(turn, tile, area);
    } else {
        const PackedSpan span = PackedSpanOf(turn, area);
        FillTilePacked(turn, tile, area, span);
        FlushTilePacked(turn, tile, area, span);
    }
}

// The first row after `first` where height - row is a multiple of `step`:
// strips and tile rows are both cut on that grid, so that in the destination
// they start on whole bytes and only the first of them is short.
uint32_t NextGridRow(uint32_t height, uint32_t first, uint32_t step)
{
    const uint32_t rest = (height - first) % step;
    return first + (rest != 0 ? rest : step);
}

void TurnStrip(const QuarterTurn &turn, Tile &tile, uint32_t first, uint32_t end, InstructionSet instructions)
{
    const TileShape shape = TileShapeFor(turn.bitsPerPixel);
    for (uint32_t rows = first; rows < end;) {
        const uint32_t rowsEnd = std::min(end, NextGridRow(turn.height, rows, shape.rows));
        for (uint32_t j0 = 0; j0 < turn.width; j0 += shape.columns)
            TurnTile(turn, tile, {rows, rowsEnd, j0, std::min(turn.width, j0 + shape.columns)}, instructions);
        rows = rowsEnd;
    }
}

} // namespace

uint32_t TurnStripEnd(uint32_t height, uint32_t first)
{
    return NextGridRow(height, first, kTurnStripRows);
}

void TurnRowsLeft(const QuarterTurn &turn, uint32_t first, uint32_t end, InstructionSet instructions)
{
    if (first >= end)
        return;
    // Too large for the stack of a host's thread.
    const std::unique_ptr<Tile> tile(new Tile);
    for (uint32_t from = first; from < end;) {
        const uint32_t to = std::min(end, TurnStripEnd(turn.height, from));
        TurnStrip(turn, *tile, from, to, instructions);
        from = to;
    }
    // Stores past the cache are not ordered with other stores: the rows must
    // be in memory, for whoever reads the image next, when this returns.
    _mm_sfence();
}

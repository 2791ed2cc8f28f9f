// The tiled quarter turn against the plain row-by-row copy it replaces, at
// every depth and through each of the 24-bit kernels, on odd sizes and sizes around each tile and block edge, for
// whole images, images stopped at random rows, and arbitrary row ranges,
// into destinations whose rows start on 16 bytes and into ones whose rows
// do not: every destination byte, padding bits included, must come out the
// same, and nothing around the destination be written.
#include "kernels/dib_image.h"
#include "kernels/instruction_set.h"
#include "kernels/rotate_kernels.h"
#include "tests/support/guarded_array.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Every depth, and 24 bits through both of its kernels: the SSSE3 one runs
// where this processor has the byte shuffle, the SSE2 one everywhere.
struct Kernel {
    uint32_t bits;
    InstructionSet instructions;
    const char *name;
};

const Kernel kKernels[] = {
    {1, InstructionSet::Sse2, "1 bit"},
    {4, InstructionSet::Sse2, "4 bits"},
    {8, InstructionSet::Sse2, "8 bits"},
    {16, InstructionSet::Sse2, "16 bits"},
    {24, InstructionSet::Sse2, "24 bits, SSE2"},
    {24, InstructionSet::Ssse3, "24 bits, SSSE3"},
    {32, InstructionSet::Sse2, "32 bits"},
};

// A kernel this processor cannot run is passed over, and the output says so.
bool Runs(const Kernel &kernel)
{
    if (kernel.instructions == InstructionSet::Sse2 || BestInstructionSet() == InstructionSet::Ssse3)
        return true;
    std::printf("no SSSE3 on this processor: %s not tested\n", kernel.name);
    return false;
}

// The plain copy: source row i to destination column height - 1 - i, one
// pixel at a time, only the pixel's own bits changed.
uint32_t ReadPackedPixel(const BYTE *row, uint32_t x, uint32_t bits)
{
    const uint32_t bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

void WritePackedPixel(BYTE *row, uint32_t x, uint32_t bits, uint32_t value)
{
    const uint32_t bit = x * bits;
    const uint32_t shift = 8 - bits - bit % 8;
    const uint32_t mask = ((1u << bits) - 1) << shift;
    row[bit / 8] = static_cast<BYTE>((row[bit / 8] & ~mask) | (value << shift));
}

void TurnRowLeftReference(const QuarterTurn &turn, uint32_t i)
{
    const BYTE *from = turn.source + i * turn.sourceStride;
    const uint32_t column = turn.height - 1 - i;
    const uint32_t bits = turn.bitsPerPixel;
    for (uint32_t j = 0; j < turn.width; ++j) {
        BYTE *row = turn.destination + j * turn.destinationStride;
        if (bits < 8)
            WritePackedPixel(row, column, bits, ReadPackedPixel(from, j, bits));
        else
            std::memcpy(row + column * (bits / 8), from + j * (bits / 8), bits / 8);
    }
}

// Where the fast copy's destination starts: on 64 bytes, as a section's
// pixels do, or 4 bytes on, so that rows start on 16 bytes in no image.
const uint32_t kPlacements[] = {0, 4};

// A source of random bytes and two destinations with the same random
// content, one for each way of turning. The fast one lies inside a larger
// block of random bytes, which must come out as they went in.
struct TurnImages {
    static constexpr size_t kMargin = 128;
    std::vector<BYTE> source, block, untouched, plain;
    BYTE *fast;
    QuarterTurn fastTurn, plainTurn;

    TurnImages(uint32_t width, uint32_t height, uint32_t bits, std::mt19937 &random, uint32_t placement = 0)
    {
        const uint32_t sourceStride = DibStride(width, bits);
        const uint32_t destinationStride = DibStride(height, bits);
        source.resize(size_t(sourceStride) * height);
        block.resize(size_t(destinationStride) * width + 2 * kMargin);
        for (BYTE &byte : source)
            byte = static_cast<BYTE>(random());
        for (BYTE &byte : block)
            byte = static_cast<BYTE>(random());
        untouched = block;
        const size_t start = kMargin - reinterpret_cast<uintptr_t>(block.data()) % 64 + placement;
        fast = block.data() + start;
        plain.assign(fast, fast + size_t(destinationStride) * width);
        fastTurn = {source.data(), sourceStride, width, height, bits, fast, destinationStride};
        plainTurn = fastTurn;
        plainTurn.destination = plain.data();
    }

    void ExpectSame() const
    {
        for (size_t offset = 0; offset < plain.size(); ++offset)
            ASSERT_EQ(int(fast[offset]), int(plain[offset]))
                << "destination row " << offset / fastTurn.destinationStride << ", byte "
                << offset % fastTurn.destinationStride;
        const size_t start = size_t(fast - block.data());
        for (size_t offset = 0; offset < block.size(); ++offset)
            if (offset < start || offset >= start + plain.size()) {
                ASSERT_EQ(int(block[offset]), int(untouched[offset])) << "byte " << offset << " around the image";
            }
    }
};

struct SizeCase {
    uint32_t width, height;
};

// Odd sizes, and widths and heights on both sides of the 4- and 8-pixel
// blocks and the 24-bit copy's four-row groups, the 64-, 128- and 512-column
// tiles, the 16-byte registers, the tile rows of every depth (64 to 2048)
// and the 2048-row strips: 600 rows make tiles of 88 and 512 rows at 4 bits,
// 4200 rows strips of 104, 2048 and 2048.
const SizeCase kSizes[] = {{1, 1},     {9, 7},     {61, 45},   {7, 9},     {8, 8},    {16, 17},   {63, 64},
                           {64, 63},   {64, 64},   {65, 65},   {127, 3},   {3, 129},  {129, 130}, {200, 71},
                           {71, 200},  {1, 77},    {77, 1},    {33, 250},  {40, 600}, {600, 40},  {511, 9},
                           {512, 5},   {513, 17},  {1030, 6},  {5, 511},   {3, 513},  {11, 2047}, {6, 2048},
                           {5, 2049},  {70, 2100}, {9, 4200},  {127, 255}, {128, 257}, {130, 256}};

std::string Describe(const SizeCase &size, const Kernel &kernel, uint32_t placement = 0)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height) + " at " + kernel.name +
           ", destination " + std::to_string(placement) + " bytes past 64";
}

// As the filter goes: strip by strip, up to the row where a cancel came.
void TurnUpTo(const QuarterTurn &turn, uint32_t stop, InstructionSet instructions)
{
    for (uint32_t first = 0; first < stop;) {
        const uint32_t end = TurnStripEnd(turn.height, first);
        TurnRowsLeft(turn, first, std::min(end, stop), instructions);
        first = end;
    }
}

TEST(RotateKernels, WholeImagesComeOutAsThePlainCopyMakesThem)
{
    std::mt19937 random(1);
    for (const Kernel &kernel : kKernels) {
        if (!Runs(kernel))
            continue;
        for (const SizeCase &size : kSizes) {
            for (uint32_t placement : kPlacements) {
                SCOPED_TRACE(Describe(size, kernel, placement));
                TurnImages images(size.width, size.height, kernel.bits, random, placement);
                TurnUpTo(images.fastTurn, size.height, kernel.instructions);
                for (uint32_t i = 0; i < size.height; ++i)
                    TurnRowLeftReference(images.plainTurn, i);
                images.ExpectSame();
            }
        }
    }
}

TEST(RotateKernels, AStopAtAnyRowLeavesExactlyTheRowsBeforeIt)
{
    std::mt19937 random(2);
    for (const Kernel &kernel : kKernels) {
        if (!Runs(kernel))
            continue;
        for (const SizeCase &size : kSizes) {
            for (int attempt = 0; attempt < 4; ++attempt) {
                const uint32_t stop = random() % (size.height + 1);
                const uint32_t placement = kPlacements[attempt % 2];
                SCOPED_TRACE(Describe(size, kernel, placement) + ", stopped at row " + std::to_string(stop));
                TurnImages images(size.width, size.height, kernel.bits, random, placement);
                TurnUpTo(images.fastTurn, stop, kernel.instructions);
                for (uint32_t i = 0; i < stop; ++i)
                    TurnRowLeftReference(images.plainTurn, i);
                images.ExpectSame();
            }
        }
    }
}

TEST(RotateKernels, AnyRangeOfRowsIsTurnedAlone)
{
    std::mt19937 random(3);
    for (const Kernel &kernel : kKernels) {
        if (!Runs(kernel))
            continue;
        for (const SizeCase &size : kSizes) {
            const uint32_t first = random() % size.height;
            const uint32_t end = first + 1 + random() % (size.height - first);
            SCOPED_TRACE(Describe(size, kernel) + ", rows " + std::to_string(first) + " to " + std::to_string(end));
            TurnImages images(size.width, size.height, kernel.bits, random);
            TurnRowsLeft(images.fastTurn, first, end, kernel.instructions);
            for (uint32_t i = first; i < end; ++i)
                TurnRowLeftReference(images.plainTurn, i);
            images.ExpectSame();
        }
    }
}

// Rows without padding, the last one ending where an inaccessible page
// begins: a kernel that reads a byte past a row's last pixel crashes here.
TEST(RotateKernels, NoByteIsReadPastTheLastPixelOfARow)
{
    std::mt19937 random(4);
    const SizeCase sizes[] = {{4, 9}, {16, 5}, {64, 7}, {132, 13}, {516, 4}, {1024, 3}};
    for (const Kernel &kernel : kKernels) {
        if (!Runs(kernel))
            continue;
        for (const SizeCase &size : sizes) {
            SCOPED_TRACE(Describe(size, kernel));
            TurnImages images(size.width, size.height, kernel.bits, random);
            const GuardedArray<BYTE> guarded(images.source);
            images.fastTurn.source = images.plainTurn.source = guarded.data();
            TurnUpTo(images.fastTurn, size.height, kernel.instructions);
            for (uint32_t i = 0; i < size.height; ++i)
                TurnRowLeftReference(images.plainTurn, i);
            images.ExpectSame();
        }
    }
}

TEST(RotateKernels, StripsEndWhereTheRowsLeftAreAWholeNumberOfStrips)
{
    constexpr uint32_t S = kTurnStripRows;
    struct {
        uint32_t height, first, end;
    } cases[] = {{1, 0, 1},           {S, 0, S},         {S + 1, 0, 1},           {S + 1, 1, S + 1},
                 {2 * S + 8, 0, 8},   {2 * S + 8, 8, S + 8}, {2 * S + 8, S + 8, 2 * S + 8}};
    for (const auto &c : cases)
        EXPECT_EQ(TurnStripEnd(c.height, c.first), c.end) << "height " << c.height << ", from row " << c.first;
}

} // namespace

#include "kernels/pixel_paint.h"

#include <emmintrin.h>

#include <cstdint>

namespace {

// One step paints 16 pixels: three 16-byte blocks, after which the pattern of
// colours repeats. Pixels are blue, green, red, so a byte's colour is its
// offset mod 3.
constexpr size_t kPixelsPerStep = 16;

// Per byte of a step: the green bytes to keep and the red bytes to set.
struct StepMasks {
    alignas(16) char keepGreen[48];
    alignas(16) char setRed[48];
};

constexpr StepMasks MakeStepMasks()
{
    StepMasks masks = {};
    for (unsigned i = 0; i < 48; ++i) {
        masks.keepGreen[i] = i % 3 == 1 ? -1 : 0;
        masks.setRed[i] = i % 3 == 2 ? -1 : 0;
    }
    return masks;
}

constexpr StepMasks kStepMasks = MakeStepMasks();

// New pixel = (old pixel AND green bytes) OR red bytes: one pass, no branch.
// Block `k` of a step starts 16 k bytes into the step.
inline void PaintBlockRed(BYTE *step, int k)
{
    __m128i *block = reinterpret_cast<__m128i *>(step) + k;
    const __m128i keepGreen = _mm_load_si128(reinterpret_cast<const __m128i *>(kStepMasks.keepGreen) + k);
    const __m128i setRed = _mm_load_si128(reinterpret_cast<const __m128i *>(kStepMasks.setRed) + k);
    _mm_storeu_si128(block, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(block), keepGreen), setRed));
}

// Written out block by block, so that the six masks stay in registers.
inline void PaintStepRed(BYTE *step)
{
    PaintBlockRed(step, 0);
    PaintBlockRed(step, 1);
    PaintBlockRed(step, 2);
}

void PaintOnePixelRed(BYTE *pixel)
{
    pixel[0] = 0;
    pixel[2] = 255;
}

} // namespace

void PaintPixelsRed(BYTE *first, size_t count)
{
    size_t done = 0;
    for (; done + kPixelsPerStep <= count; done += kPixelsPerStep)
        PaintStepRed(first + 3 * done);
    for (; done < count; ++done)
        PaintOnePixelRed(first + 3 * done);
}

void PaintPixelsRedFromEnd(BYTE *first, size_t count)
{
    const size_t inSteps = count - count % kPixelsPerStep;
    for (size_t left = count; left > inSteps; --left)
        PaintOnePixelRed(first + 3 * (left - 1));
    for (size_t left = inSteps; left > 0; left -= kPixelsPerStep)
        PaintStepRed(first + 3 * (left - kPixelsPerStep));
}

void FillBytes(BYTE *first, size_t count, BYTE value)
{
    constexpr size_t kBlock = 16;
    if (count < kBlock) {
        for (size_t k = 0; k < count; ++k)
            first[k] = value;
        return;
    }
    const __m128i block = _mm_set1_epi8(static_cast<char>(value));
    BYTE *const end = first + count;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(first), block);
    BYTE *aligned = reinterpret_cast<BYTE *>((reinterpret_cast<uintptr_t>(first) + kBlock) & ~uintptr_t(kBlock - 1));
    for (; aligned + kBlock <= end; aligned += kBlock)
        _mm_store_si128(reinterpret_cast<__m128i *>(aligned), block);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(end - kBlock), block);
}

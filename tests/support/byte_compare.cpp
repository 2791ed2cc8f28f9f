/*
 * Compares raw bytes, filter contexts and colour tables, and turns mismatches into a readable
 * gtest failure. The comparisons share one loop, Differences, which knows nothing of the data:
 * each caller passes one function that tests a place and another that words it. Contexts are
 * walked through a table of field offsets, so a difference is reported by field name and word
 * rather than by byte.
 */
#include "tests/support/byte_compare.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>

namespace {

// Limits the listing, not the count: with 10 differences the message describes 4 and still says
// 10.
constexpr int kShownDifferences = 4;

// Runs `describeAt` for the first differences among `count` places.
::testing::AssertionResult Differences(size_t count, const std::function<bool(size_t)> &differsAt,
                                       const std::function<std::string(size_t)> &describeAt, const char *what)
{
    size_t differing = 0;
    std::string shown;
    // The loop runs to the end even when the listing is full, because the message gives the total.
    // The wording function is called just for the places listed, so passing comparisons build no
    // text. A count of 0 is a success.
    for (size_t i = 0; i < count; ++i) {
        if (!differsAt(i))
            continue;
        if (differing++ < kShownDifferences)
            shown += "\n  " + describeAt(i);
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " of " << count << " " << what << " differ:" << shown;
}

std::string Hex(uint32_t value)
{
    // "0x", eight digits and the terminator take 11 of the 16 characters.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

// The context's fields in offset order; the host-defined arrays count as one
// field each.
struct ContextField {
    const char *name;
    size_t offset;
    size_t bytes;
};

// SameContext looks at nothing outside this table, so a field added to the context needs an entry
// here. A size must cover the whole field and be a multiple of 4, since differences are printed in
// 4-byte words.
const ContextField kContextFields[] = {
    {"size", offsetof(kelFilterContext, size), 4},
    {"image", offsetof(kelFilterContext, image), 4},
    {"palette", offsetof(kelFilterContext, palette), 4},
    {"fileName", offsetof(kelFilterContext, fileName), 4},
    {"progressProc", offsetof(kelFilterContext, progressProc), 4},
    {"host20", offsetof(kelFilterContext, host20), 4},
    {"cancelProc", offsetof(kelFilterContext, cancelProc), 4},
    {"host28", offsetof(kelFilterContext, host28), sizeof(kelFilterContext::host28)},
    {"pointCount", offsetof(kelFilterContext, pointCount), 4},
    {"points", offsetof(kelFilterContext, points), 4},
    {"paramBlock", offsetof(kelFilterContext, paramBlock), 4},
    {"host64", offsetof(kelFilterContext, host64), 4},
    {"pointList", offsetof(kelFilterContext, pointList), 4},
    {"host72", offsetof(kelFilterContext, host72), sizeof(kelFilterContext::host72)},
};

// Copies the word out instead of casting the pointer, so any field type can be read as a plain
// number. The offset must leave 4 bytes within the context.
uint32_t WordAt(const kelFilterContext &context, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const BYTE *>(&context) + offset, sizeof(word));
    return word;
}

} // namespace

::testing::AssertionResult SameBytes(const void *got, const void *expected, size_t bytes)
{
    // Both buffers must hold at least `bytes` bytes; no length is checked here.
    const BYTE *a = static_cast<const BYTE *>(got);
    const BYTE *b = static_cast<const BYTE *>(expected);
    return Differences(
        bytes, [&](size_t i) { return a[i] != b[i]; },
        [&](size_t i) {
            return "byte " + std::to_string(i) + ": got " + std::to_string(a[i]) + ", expected " +
                   std::to_string(b[i]);
        },
        "bytes");
}

::testing::AssertionResult SameContext(const kelFilterContext &got, const kelFilterContext &expected)
{
    const BYTE *a = reinterpret_cast<const BYTE *>(&got);
    const BYTE *b = reinterpret_cast<const BYTE *>(&expected);
    return Differences(
        std::size(kContextFields),
        [&](size_t i) {
            return std::memcmp(a + kContextFields[i].offset, b + kContextFields[i].offset, kContextFields[i].bytes) !=
                   0;
        },
        [&](size_t i) {
            const ContextField &field = kContextFields[i];
            std::string text = std::string(field.name) + ":";
            // A field can span several words, and just those that differ are printed. The index
            // counts words within the field: byte 8 of host28 is shown as [2], and a single-word
            // field shows [0].
            for (size_t word = 0; word < field.bytes; word += 4) {
                const uint32_t x = WordAt(got, field.offset + word);
                const uint32_t y = WordAt(expected, field.offset + word);
                if (x != y)
                    text += " [" + std::to_string(word / 4) + "] got " + Hex(x) + ", expected " + Hex(y);
            }
            return text;
        },
        "context fields");
}

std::string Describe(const RGBQUAD &color)
{
    return "{b " + std::to_string(color.rgbBlue) + ", g " + std::to_string(color.rgbGreen) + ", r " +
           std::to_string(color.rgbRed) + ", x " + std::to_string(color.rgbReserved) + "}";
}

std::string Describe(const PALETTEENTRY &entry)
{
    return "{r " + std::to_string(entry.peRed) + ", g " + std::to_string(entry.peGreen) + ", b " +
           std::to_string(entry.peBlue) + ", flags " + std::to_string(entry.peFlags) + "}";
}

namespace {

// Compares two tables of 4-byte entries; the Describe overload for the entry type supplies the
// text.
template <typename Entry>
::testing::AssertionResult SameEntries(const std::vector<Entry> &got, const std::vector<Entry> &expected,
                                       const char *what)
{
    // Lengths come first because the loop below indexes both tables by the size of `got`.
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << "got " << got.size() << " " << what << ", expected "
                                             << expected.size();
    // The whole entry is compared, so a difference in rgbReserved or peFlags alone counts too.
    return Differences(
        got.size(), [&](size_t i) { return std::memcmp(&got[i], &expected[i], sizeof(Entry)) != 0; },
        [&](size_t i) {
            return "entry " + std::to_string(i) + ": got " + Describe(got[i]) + ", expected " + Describe(expected[i]);
        },
        what);
}

} // namespace

::testing::AssertionResult SameColors(const std::vector<RGBQUAD> &got, const std::vector<RGBQUAD> &expected)
{
    return SameEntries(got, expected, "colour-table entries");
}

::testing::AssertionResult SamePaletteEntries(const std::vector<PALETTEENTRY> &got,
                                              const std::vector<PALETTEENTRY> &expected)
{
    return SameEntries(got, expected, "palette entries");
}

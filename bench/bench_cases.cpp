#include "bench/bench_cases.h"

#include "bench/bench_context.h"
#include "bench/bench_image.h"
#include "bench/cache_eviction.h"
#include "bench/stopwatch.h"
#include "kernels/fresh_pages.h"
#include "win32/gdi_object.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

kelFilterProc Filter(const PluginLibrary &plugin, const char *id)
{
    const std::optional<uint32_t> index = plugin.FindFilter(id);
    if (!index)
        throw std::runtime_error(std::string("the plug-in has no filter ") + id);
    return plugin.filterProc(*index);
}

void ExpectDone(int32_t result, const char *id)
{
    if (result != KEL_RESULT_DONE)
        throw std::runtime_error(std::string(id) + " answered " + std::to_string(result));
}

double MedianOf(int repeat, const std::function<double()> &run)
{
    std::vector<double> samples;
    for (int i = 0; i < repeat; ++i)
        samples.push_back(run());
    return Median(samples);
}

// The rows of a rectangle within an image's layout: what a reference
// copies or fills, so that it moves the same bytes the filter does.
struct ByteRows {
    size_t firstRow, rows, offset, bytes, stride;
};

ByteRows WholeImage(size_t rows, size_t stride)
{
    return {0, rows, 0, stride, stride};
}

ByteRows RectangleBytes(const BenchRectangle &r, int bitsPerPixel, size_t stride)
{
    const size_t pixelBytes = size_t(bitsPerPixel / 8);
    return {size_t(r.top), size_t(r.bottom - r.top + 1), size_t(r.left) * pixelBytes,
            size_t(r.right - r.left + 1) * pixelBytes, stride};
}

using TimedRun = std::function<double()>;

// The same run, started with the caches emptied. A picture of 2048 x 2048
// fits the last-level cache here, one of 8192 x 8192 does not: their costs
// per pixel are compared this way, each read from memory.
TimedRun Cold(TimedRun run)
{
    return [run] {
        EmptyCaches();
        return run();
    };
}

// One timed copy of the rectangle's bytes per call. Both buffers are made
// and touched once, before the first run, as the image is.
TimedRun MemcpyRun(const ByteRows &layout)
{
    const size_t total = (layout.firstRow + layout.rows) * layout.stride;
    auto from = std::make_shared<std::vector<BYTE>>(total, 0x5A);
    auto to = std::make_shared<std::vector<BYTE>>(total, 0xA5);
    return [layout, from, to] {
        const Stopwatch watch;
        for (size_t row = layout.firstRow; row < layout.firstRow + layout.rows; ++row)
            std::memcpy(&(*to)[row * layout.stride + layout.offset], &(*from)[row * layout.stride + layout.offset],
                        layout.bytes);
        return watch.ElapsedMs();
    };
}

// One memset of as many bytes as the rectangle holds, in one run: the
// runtime's own fill of memory, with no row to step over.
TimedRun MemsetRun(const ByteRows &layout)
{
    const size_t bytes = layout.rows * layout.bytes;
    auto to = std::make_shared<std::vector<BYTE>>(bytes, 0xA5);
    return [bytes, to] {
        const Stopwatch watch;
        std::memset(to->data(), 0xFF, bytes);
        return watch.ElapsedMs();
    };
}

// The middle half of the picture in both directions: a quarter of it.
BenchRectangle MiddleQuarter(long size)
{
    return {size / 4, size / 4, size / 4 + size / 2 - 1, size / 4 + size / 2 - 1};
}

// A filter that works in place, run again and again on the same image.
// `afterBox` times from the first progress report on, leaving out what the
// filter does before its rows (a message box, say).
TimedRun InPlaceRun(kelFilterProc filter, const char *id, BenchContext &context, bool afterBox = false)
{
    return [filter, id, &context, afterBox] {
        BenchContext::StartRun();
        const Stopwatch watch;
        ExpectDone(filter(context.get()), id);
        const double total = watch.ElapsedMs();
        return afterBox ? total - BenchContext::FirstReportMs(watch).value_or(0) : total;
    };
}

// A box like the one a filter shows before its rows, answered at once by
// the watcher in main. While it is up the thread waits about 10 ms and the
// system builds and destroys its windows; the bytes a run then works on
// come back from further out in the memory hierarchy than those of a run
// that follows its predecessor straight away (at 2048 a copy of the whole
// image takes 1.2 ms after the box against 0.9 ms without it).
void ShowBoxLikeFilter(long size)
{
    const std::string text = "TBitmap Width: " + std::to_string(size);
    MessageBoxA(GetFocus(), text.c_str(), "Width", MB_ICONWARNING);
}

// The medians of a filter and of its reference, run by turns: this machine
// speeds up and slows down by tens of percent over seconds, and taking the
// two in separate batches would put that drift into their ratio.
std::pair<double, double> MediansByTurns(int repeat, const TimedRun &filter, const TimedRun &reference)
{
    std::vector<double> filterSamples, referenceSamples;
    for (int i = 0; i < repeat; ++i) {
        filterSamples.push_back(filter());
        referenceSamples.push_back(reference());
    }
    return {Median(filterSamples), Median(referenceSamples)};
}

// The reference of a filter that shows a box before its rows runs right
// after a box like it, untimed, so that neither starts from a cache that
// the other never gets.
TimedRun AfterBox(long boxSize, TimedRun reference)
{
    return [boxSize, reference] {
        ShowBoxLikeFilter(boxSize);
        return reference();
    };
}

CaseResult PaintRed(const PluginLibrary &plugin, long size, int repeat)
{
    const char *id = "EXMPL_RAINT_RED";
    BenchImage image(size, 24);
    BenchContext context(image.handle());
    const TimedRun filter = InPlaceRun(Filter(plugin, id), id, context);
    const double ms = MedianOf(repeat, filter);
    return {"EXMPL_RAINT_RED 24-bit",
            size,
            ms,
            MedianOf(repeat, Cold(filter)),
            "memcpy",
            MedianOf(repeat, MemcpyRun(WholeImage(size, image.stride()))),
            0.9,
            double(size) * size};
}

// A filter that paints the selection in place: the whole image, or the
// middle quarter selected, against the reference on the bytes it paints.
struct SelectionCase {
    const char *id;
    int bitsPerPixel;
    const char *reference;                               // "memcpy" or "memset"
    TimedRun (*referenceRun)(const ByteRows &);
    double wholeGoal, quarterGoal;
    bool afterBox;                                       // shows a box first: time from the first report on
};

CaseResult RunSelectionCase(const PluginLibrary &plugin, const SelectionCase &c, long size, int repeat,
                            bool quarter)
{
    BenchImage image(size, c.bitsPerPixel);
    BenchContext context(image.handle());
    const BenchRectangle middle = MiddleQuarter(size);
    if (quarter)
        context.Select(middle);
    const ByteRows bytes =
        quarter ? RectangleBytes(middle, c.bitsPerPixel, image.stride()) : WholeImage(size, image.stride());
    const TimedRun filter = InPlaceRun(Filter(plugin, c.id), c.id, context, c.afterBox);
    double ms = 0;
    double referenceMs = 0;
    if (c.afterBox) {
        std::tie(ms, referenceMs) = MediansByTurns(repeat, filter, AfterBox(size, c.referenceRun(bytes)));
    } else {
        ms = MedianOf(repeat, filter);
        referenceMs = MedianOf(repeat, c.referenceRun(bytes));
    }
    return {std::string(c.id) + (quarter ? " middle quarter" : " whole"),
            size,
            ms,
            MedianOf(repeat, Cold(filter)),
            c.reference,
            referenceMs,
            quarter ? c.quarterGoal : c.wholeGoal,
            double(bytes.rows) * bytes.bytes * 8 / c.bitsPerPixel};
}

const SelectionCase kPaintColor = {"EXMPL_RAINT_COLOR", 8, "memset", MemsetRun, 1.3, 1.3, false};
// Painting only: the width box the filter shows first is left out.
const SelectionCase kBitmapObject = {"EXMPL_VCL_TBITMAP", 24, "memcpy", MemcpyRun, 1.0, 1.0, true};

// What any rotation into a new section pays here: the section, its pages
// mapped the fastest way this runtime offers (the locked runs the rotation
// maps them in), one copy of all its bytes, and the old image deleted.
TimedRun RotationFloorRun(long size, int bitsPerPixel)
{
    return [size, bitsPerPixel] {
        BenchImage old(size, bitsPerPixel);
        const Stopwatch watch;
        BYTE *bits = nullptr;
        const BitmapObject made(CreatePlainSection(size, size, bitsPerPixel, &bits));
        if (bits == nullptr)
            throw std::runtime_error("cannot make the rotation floor's section");
        MapPagesInOrder(bits, old.bytes());
        std::memcpy(bits, old.bits(), old.bytes());
        DeleteObject(old.release());
        GdiFlush();
        return watch.ElapsedMs();
    };
}

// Each run rotates a new picture, made just before: with `cold`, the caches
// are emptied between making it and the run.
TimedRun RotationRun(kelFilterProc filter, const char *id, long size, int bitsPerPixel, bool cold = false)
{
    return [filter, id, size, bitsPerPixel, cold] {
        BenchImage source(size, bitsPerPixel);
        BenchContext context(source.release());
        if (cold)
            EmptyCaches();
        const Stopwatch watch;
        ExpectDone(filter(context.get()), id);
        const double elapsed = watch.ElapsedMs();
        const BitmapObject rotated(context.image());
        return elapsed;
    };
}

CaseResult Rotate(const PluginLibrary &plugin, long size, int bitsPerPixel, int repeat)
{
    const char *id = "EXMPL_ROT_90_DEG";
    const kelFilterProc filter = Filter(plugin, id);
    const auto [ms, floorMs] =
        MediansByTurns(repeat, RotationRun(filter, id, size, bitsPerPixel), RotationFloorRun(size, bitsPerPixel));
    return {"EXMPL_ROT_90_DEG " + std::to_string(bitsPerPixel) + "-bit",
            size,
            ms,
            MedianOf(repeat, RotationRun(filter, id, size, bitsPerPixel, true)),
            "rotation floor",
            floorMs,
            bitsPerPixel < 8 ? 2.0 : 1.3,
            double(size) * size};
}

} // namespace

std::vector<CaseResult> RunCases(const PluginLibrary &plugin, long size, int repeat, const std::string &only)
{
    using Case = std::function<CaseResult()>;
    const std::vector<std::pair<std::string, Case>> cases = {
        {"EXMPL_RAINT_RED 24-bit", [&] { return PaintRed(plugin, size, repeat); }},
        {"EXMPL_RAINT_COLOR whole", [&] { return RunSelectionCase(plugin, kPaintColor, size, repeat, false); }},
        {"EXMPL_RAINT_COLOR middle quarter",
         [&] { return RunSelectionCase(plugin, kPaintColor, size, repeat, true); }},
        {"EXMPL_VCL_TBITMAP whole", [&] { return RunSelectionCase(plugin, kBitmapObject, size, repeat, false); }},
        {"EXMPL_VCL_TBITMAP middle quarter",
         [&] { return RunSelectionCase(plugin, kBitmapObject, size, repeat, true); }},
        {"EXMPL_ROT_90_DEG 8-bit", [&] { return Rotate(plugin, size, 8, repeat); }},
        {"EXMPL_ROT_90_DEG 16-bit", [&] { return Rotate(plugin, size, 16, repeat); }},
        {"EXMPL_ROT_90_DEG 24-bit", [&] { return Rotate(plugin, size, 24, repeat); }},
        {"EXMPL_ROT_90_DEG 32-bit", [&] { return Rotate(plugin, size, 32, repeat); }},
        {"EXMPL_ROT_90_DEG 1-bit", [&] { return Rotate(plugin, size, 1, repeat); }},
        {"EXMPL_ROT_90_DEG 4-bit", [&] { return Rotate(plugin, size, 4, repeat); }},
    };
    std::vector<CaseResult> results;
    for (const auto &c : cases)
        if (c.first.find(only) != std::string::npos)
            results.push_back(c.second());
    return results;
}

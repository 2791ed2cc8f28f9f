/*
 * Builds a filter's selection points from a clipped rectangle, the non-black pixels of a mask
 * image or the lines of a text file. Prepare picks the builder by the request's kind; each fills a
 * local vector, or sets the error and returns false, and only a finished vector reaches Take. Take
 * stores it and points the list object at the stored points. What forms returns points into the
 * Selection, which must stay alive and not be prepared again while a filter uses it.
 */
#include "run/selection.h"

#include "image_io/image_files.h"
#include "run/crash_report.h"
#include "win32/gdi_object.h"
#include "win32/whole_file_read.h"
#include "win32/wide_text.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace {

// The list object's method table: the host's class is not a real one, and
// no plug-in may call through it, so it only has to be a valid address.
const int kListMethodTable = 0;

struct ImageSize {
    long width;
    long height;
};

ImageSize SizeOf(HBITMAP image)
{
    BITMAP described = {};
    GetObjectA(image, sizeof(described), &described);
    return {described.bmWidth, described.bmHeight};
}

std::string SizeText(ImageSize size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// A row with a single selected column still gets two points, equal ones, so rectangles and masks
// always yield pairs.
void AddRowSpan(std::vector<kelPoint> &points, long row, long first, long last)
{
    points.push_back({static_cast<int32_t>(first), static_cast<int32_t>(row)});
    points.push_back({static_cast<int32_t>(last), static_cast<int32_t>(row)});
}

bool RectanglePoints(const SelectionRequest &request, ImageSize image, std::vector<kelPoint> &points,
                     std::string &error)
{
    // 64-bit, so that a rectangle reaching past the 32-bit range still clips.
    const long long left = std::max<long long>(request.x, 0);
    // The last column is inclusive, hence the -1. On an image 10 wide, x = -5 with width 20 gives
    // left 0 and right min(14, 9) = 9. A width of 0 puts right before left, so the test below
    // rejects it.
    const long long right = std::min<long long>(0LL + request.x + request.width - 1, image.width - 1);
    const long long top = std::max<long long>(request.y, 0);
    const long long bottom = std::min<long long>(0LL + request.y + request.height - 1, image.height - 1);
    if (left > right || top > bottom) {
        error = "--select " + std::to_string(request.x) + "," + std::to_string(request.y) + "," +
                std::to_string(request.width) + "," + std::to_string(request.height) + " lies outside the " +
                SizeText(image) + " image";
        return false;
    }
    for (long long row = top; row <= bottom; ++row)
        AddRowSpan(points, static_cast<long>(row), static_cast<long>(left), static_cast<long>(right));
    return true;
}

// The mask's pixels as 32-bit colours, top row first, whatever its depth.
bool ReadMaskColours(HBITMAP mask, ImageSize size, std::vector<RGBQUAD> &colours)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.width;
    // A negative height asks for the rows top first; a positive one would deliver them bottom
    // first and turn the selection upside down.
    info.bmiHeader.biHeight = -size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so row r starts exactly at r * width, which
    // MaskPoints relies on.
    colours.resize(static_cast<size_t>(size.width) * size.height);
    MemoryDC dc;
    return dc.get() != nullptr &&
           GetDIBits(dc.get(), mask, 0, size.height, colours.data(), &info, DIB_RGB_COLORS) == size.height;
}

// The fourth byte is left out of the test. Any other colour selects its pixel, however dark.
bool IsBlack(const RGBQUAD &colour)
{
    return colour.rgbRed == 0 && colour.rgbGreen == 0 && colour.rgbBlue == 0;
}

bool MaskPoints(const std::string &path, ImageSize image, std::vector<kelPoint> &points, std::string &error)
{
    LoadedImage mask;
    const InputDecoding decoding(path);
    if (!LoadImageFile(path, mask, error)) {
        error = "cannot read the mask: " + error;
        return false;
    }
    const ImageSize size = SizeOf(mask.image.get());
    // The sizes must match exactly, because mask columns and rows are used as image coordinates
    // without scaling.
    if (size.width != image.width || size.height != image.height) {
        error = "the mask '" + path + "' is " + SizeText(size) + " pixels, the image " + SizeText(image);
        return false;
    }
    std::vector<RGBQUAD> colours;
    if (!ReadMaskColours(mask.image.get(), size, colours)) {
        error = "cannot read the pixels of the mask '" + path + "'";
        return false;
    }
    for (long row = 0; row < size.height; ++row) {
        const auto begin = colours.begin() + row * size.width;
        const auto end = begin + size.width;
        const auto first = std::find_if_not(begin, end, IsBlack);
        if (first == end)
            continue;
        // Searches backwards from the row's end, going no further than the first selected pixel,
        // so it always finds one. base() lies one past the pixel found, hence the -1: with columns
        // 2 and 5 selected, base is at 6 and the span is 2 to 5. Black pixels between the two
        // leave no trace in the points.
        const auto last = std::find_if_not(std::make_reverse_iterator(end), std::make_reverse_iterator(first),
                                           IsBlack);
        AddRowSpan(points, row, static_cast<long>(first - begin), static_cast<long>(last.base() - 1 - begin));
    }
    if (points.empty()) {
        error = "the mask '" + path + "' selects no pixel: it is all black";
        return false;
    }
    return true;
}

// One "x y" line: two 32-bit integers and nothing else.
bool ParsePointLine(const std::string &line, kelPoint &point)
{
    std::istringstream in(line);
    long long x = 0;
    long long y = 0;
    // Skipping white space before the end test lets the '\r' of a CRLF line pass, while "1 2 3"
    // and "1 2.5" fail on what is left over.
    if (!(in >> x >> y) || !(in >> std::ws).eof())
        return false;
    // Read as 64-bit and checked before the cast, so that 2147483648 is refused rather than
    // wrapped to a negative number.
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
        return false;
    point = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    return true;
}

bool FilePoints(const std::string &path, std::vector<kelPoint> &points, std::string &error)
{
    std::string text;
    DWORD windowsError = 0;
    if (!ReadWholeFile(WideText(path), text, windowsError)) {
        error = "cannot open points file '" + path + "'";
        return false;
    }
    std::istringstream file(text);
    std::string line;
    // Blank lines are skipped but still counted, so the number in the message is the line's place
    // in the file.
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        kelPoint point;
        if (!ParsePointLine(line, point)) {
            error = "points file '" + path + "' line " + std::to_string(number) + ": expected 'x y' with integers";
            return false;
        }
        points.push_back(point);
    }
    if (points.empty()) {
        error = "points file '" + path + "' has no points: an empty selection would select the whole image";
        return false;
    }
    return true;
}

} // namespace

bool Selection::Prepare(const SelectionRequest &request, HBITMAP image, std::string &error)
{
    std::vector<kelPoint> points;
    bool built = true;
    switch (request.kind) {
    case SelectionKind::None:
        // Take is not reached, so a new Selection stays without points and forms gives zero and
        // nulls.
        return true;
    case SelectionKind::Rectangle:
        built = RectanglePoints(request, SizeOf(image), points, error);
        break;
    case SelectionKind::Mask:
        built = MaskPoints(request.path, SizeOf(image), points, error);
        break;
    case SelectionKind::Points:
        built = FilePoints(request.path, points, error);
        break;
    }
    if (built)
        Take(std::move(points));
    return built;
}

// The items are addresses inside points_, so they are taken only after the move, and points_ must
// not grow or be reassigned without rebuilding them. Copying is deleted for the same reason: a
// copy's items would point into the original.
void Selection::Take(std::vector<kelPoint> points)
{
    points_ = std::move(points);
    items_.clear();
    for (kelPoint &point : points_)
        items_.push_back(&point);
    list_.methodTable = &kListMethodTable;
    list_.items = items_.empty() ? nullptr : items_.data();
    list_.count = static_cast<int32_t>(items_.size());
    list_.capacity = list_.count;
    present_ = true;
}

SelectionForms Selection::forms() const
{
    // Tells "no selection" apart from a prepared one: without it, the list's address would be
    // handed out even when nothing was selected.
    if (!present_)
        return {};
    return {static_cast<uint32_t>(points_.size()), points_.empty() ? nullptr : points_.data(), &list_};
}

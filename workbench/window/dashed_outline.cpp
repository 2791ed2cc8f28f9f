/*
 * Paints a rectangle's border as four one-pixel strips of alternating black and white dashes,
 * straight over what the device context already holds.
 */
#include "window/dashed_outline.h"

namespace {

constexpr int kDash = 4;

void DashedLine(HDC dc, int x, int y, int length, bool across, HBRUSH black, HBRUSH white)
{
    // A length of 10 gives dashes of 4, 4 and 2, black, white, black: the last is cut short so
    // that nothing is painted past the end.
    for (int at = 0; at < length; at += kDash) {
        const int piece = length - at < kDash ? length - at : kDash;
        const RECT dash = across ? RECT{x + at, y, x + at + piece, y + 1} : RECT{x, y + at, x + 1, y + at + piece};
        FillRect(dc, &dash, (at / kDash) % 2 == 0 ? black : white);
    }
}

} // namespace

void DrawDashedOutline(HDC dc, const RECT &rect)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width < 1 || height < 1)
        return;
    // Stock brushes belong to the system, so they are not deleted here.
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    DashedLine(dc, rect.left, rect.top, width, true, black, white);
    DashedLine(dc, rect.left, rect.bottom - 1, width, true, black, white);
    DashedLine(dc, rect.left, rect.top, height, false, black, white);
    DashedLine(dc, rect.right - 1, rect.top, height, false, black, white);
}

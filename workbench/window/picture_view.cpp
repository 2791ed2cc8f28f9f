/*
 * Draws a picture into a child window and turns mouse input into picture coordinates for two
 * listeners. The zoom, the scroll position and the client size together decide where the picture
 * lies: Origin works that out, and painting, hit testing and the outlines go through it, so they
 * agree. Changes to the zoom, the scroll position or the window's size run through
 * UpdateScrollBars, which clamps the position, and then invalidate the window. A drag runs from
 * button down through moves to EndDrag, which reports a rectangle or none; losing the capture
 * drops the drag without a report. Create must succeed before the other methods have a window to
 * work on.
 */
#include "window/picture_view.h"

#include "win32/gdi_object.h"
#include "window/dashed_outline.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const wchar_t kClassName[] = L"KelpoWorkbenchPicture";

// The zoom steps of Zoom In and Out; Fit may land between them.
const double kZoomSteps[] = {1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32};
// Fit enlarges a small picture this much at most, in whole steps, so that
// each of its pixels stays a sharp square.
constexpr double kMaxFitEnlargement = 8;

constexpr int kWheelStep = 48; // pixels scrolled per wheel notch

bool Register()
{
    // The static runs the registration once, however many views are created, and keeps its result,
    // a failure included. The class starts with DefWindowProcW; Create puts the view's own
    // procedure in afterwards.
    static const bool registered = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursor(nullptr, IDC_CROSS);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    return registered;
}

RECT ClientRect(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    return client;
}

} // namespace

bool PictureView::Create(HWND parent, SelectionListener onSelect, PointerListener onPointer)
{
    // Both listeners must be callable, since they are invoked later with no check for an empty
    // function.
    onSelect_ = std::move(onSelect);
    onPointer_ = std::move(onPointer);
    if (!Register())
        return false;
    window_ = CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0,
                              0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr)
        return false;
    // The pointer goes in before the procedure, so that WindowProc finds its view from the first
    // message it gets. From here on the window refers to this object by address, so the object
    // must not move or go away while the window can still receive messages.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
    return true;
}

void PictureView::Show(const LoadedImage *picture, const std::optional<PictureRect> &selection)
{
    // A picture without an image counts as no picture, so the other methods need to test only this
    // pointer. The picture is borrowed, while the selection is copied.
    picture_ = picture != nullptr && picture->image ? picture : nullptr;
    selection_ = selection;
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, FALSE);
}

void PictureView::Fit()
{
    const SIZE size = PictureSize();
    if (size.cx == 0 || size.cy == 0)
        return;
    const RECT client = ClientRect(window_);
    // The client area with no scroll bars, which a fitted picture does not need.
    const double width = client.right + ((GetWindowLongW(window_, GWL_STYLE) & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const double height = client.bottom + ((GetWindowLongW(window_, GWL_STYLE) & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    // The smaller ratio lets both sides fit. A 300 x 200 picture in a 1000 x 700 view gives
    // min(3.33, 3.5), floored to 3; a 20 x 20 one gives 35, held to 8. Ratios below 1 are kept
    // exactly, as whole steps would leave nothing.
    double fit = std::min(width / size.cx, height / size.cy);
    if (fit >= 1)
        fit = std::min(std::floor(fit), kMaxFitEnlargement);
    // A view with no area yet gives a ratio of 0, which the other methods could not divide by, so
    // 1 is used.
    SetZoom(fit > 0 ? fit : 1);
}

void PictureView::ActualSize()
{
    SetZoom(1);
}

void PictureView::ZoomIn()
{
    // The small factor keeps a zoom that is a hair below a step from counting that step as the
    // next. From 1 the search is for a step above 1.0001 and finds 2; from a fitted 0.4 it finds
    // 1/2. At the largest step nothing happens.
    const double *next = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom_ * 1.0001);
    if (next != std::end(kZoomSteps))
        SetZoom(*next);
}

void PictureView::ZoomOut()
{
    // The mirror of ZoomIn: finds the first step not below the current zoom and takes the one
    // before it. From 1 that is 2/3, from a fitted 0.4 it is 1/3. At or below the smallest step
    // nothing happens.
    const double *at = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom_ / 1.0001);
    if (at != std::begin(kZoomSteps))
        SetZoom(*(at - 1));
}

void PictureView::SetZoom(double zoom)
{
    zoom_ = zoom;
    // The scroll position is in zoomed pixels, so the old one would point elsewhere in the
    // picture; each zoom change starts again at the top left.
    scroll_ = {0, 0};
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, FALSE);
}

SIZE PictureView::PictureSize() const
{
    BITMAP bitmap = {};
    // Answers 0 x 0 for no picture or an unreadable one, which callers take as nothing to draw or
    // hit.
    if (picture_ == nullptr || GetObjectW(picture_->image.get(), sizeof(bitmap), &bitmap) == 0)
        return {0, 0};
    return {bitmap.bmWidth, bitmap.bmHeight};
}

// Scroll bars appear only for a picture larger than the view; each one that
// appears narrows the view, so the other is reckoned again.
void PictureView::UpdateScrollBars()
{
    const SIZE size = PictureSize();
    const long width = std::lround(size.cx * zoom_);
    const long height = std::lround(size.cy * zoom_);
    // With a 500 x 400 view, bars 17 thick and a 490 x 600 picture, the first pass shows the
    // vertical bar; the second finds 483 columns left, fewer than 490, and shows the horizontal
    // one too.
    for (int pass = 0; pass < 2; ++pass) {
        const RECT client = ClientRect(window_);
        // The outer max matters when the picture is smaller than the view: the limit is then
        // negative, and the position must be 0.
        scroll_.x = std::max(0L, std::min(scroll_.x, width - client.right));
        scroll_.y = std::max(0L, std::min(scroll_.y, height - client.bottom));
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
        // The range's end is inclusive, hence the - 1. Windows stops the thumb at nMax - nPage +
        // 1: for 1000 pixels in a view of 400 that is 600, the same limit as the clamp above.
        info.nMax = width > client.right ? static_cast<int>(width - 1) : 0;
        info.nPage = static_cast<UINT>(width > client.right ? client.right : 0);
        info.nPos = scroll_.x;
        ShowScrollBar(window_, SB_HORZ, width > client.right);
        SetScrollInfo(window_, SB_HORZ, &info, TRUE);
        info.nMax = height > client.bottom ? static_cast<int>(height - 1) : 0;
        info.nPage = static_cast<UINT>(height > client.bottom ? client.bottom : 0);
        info.nPos = scroll_.y;
        ShowScrollBar(window_, SB_VERT, height > client.bottom);
        SetScrollInfo(window_, SB_VERT, &info, TRUE);
    }
}

POINT PictureView::Origin() const
{
    const SIZE size = PictureSize();
    const RECT client = ClientRect(window_);
    const long width = std::lround(size.cx * zoom_);
    const long height = std::lround(size.cy * zoom_);
    // Each axis is settled alone: centred when the picture is narrower than the view (200 in 500
    // starts at 150), otherwise moved back by the scroll position.
    return {width < client.right ? (client.right - width) / 2 : -scroll_.x,
            height < client.bottom ? (client.bottom - height) / 2 : -scroll_.y};
}

// Maps a mouse position to a picture pixel. Without `clamp` a position off the picture answers
// none; with it the nearest edge pixel is taken, so none then means there is no picture.
std::optional<POINT> PictureView::PicturePoint(LPARAM lParam, bool clamp) const
{
    const SIZE size = PictureSize();
    if (size.cx == 0)
        return std::nullopt;
    const POINT origin = Origin();
    // Floor, not a plain cast, which rounds towards zero: at zoom 2, one screen pixel left of the
    // picture gives -0.5, which must become -1 (outside) and not column 0.
    long x = static_cast<long>(std::floor((GET_X_LPARAM(lParam) - origin.x) / zoom_));
    long y = static_cast<long>(std::floor((GET_Y_LPARAM(lParam) - origin.y) / zoom_));
    if (clamp) {
        x = std::max(0L, std::min(x, size.cx - 1));
        y = std::max(0L, std::min(y, size.cy - 1));
    } else if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) {
        return std::nullopt;
    }
    return POINT{x, y};
}

RECT PictureView::ScreenRect(const PictureRect &rect) const
{
    const POINT origin = Origin();
    // The far edges are rounded from their own picture coordinates, not from a rounded width, so
    // that rectangles that touch in the picture also touch on the screen.
    return {origin.x + std::lround(rect.x * zoom_), origin.y + std::lround(rect.y * zoom_),
            origin.x + std::lround((rect.x + rect.width) * zoom_),
            origin.y + std::lround((rect.y + rect.height) * zoom_)};
}

void PictureView::Paint(HDC dc, const RECT &client) const
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
    const SIZE size = PictureSize();
    if (size.cx == 0)
        return;
    const POINT origin = Origin();
    MemoryDC source;
    const ObjectSelection selected(source.get(), picture_->image.get());
    // This mode drops or repeats pixels without blending them, so enlarged pixels keep their
    // stored colours.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, origin.x, origin.y, std::lround(size.cx * zoom_), std::lround(size.cy * zoom_), source.get(), 0, 0,
               size.cx, size.cy, SRCCOPY);
    // A drag in progress hides the old selection. Both end pixels belong to the rectangle, hence
    // the + 1: dragging from column 5 back to 3 gives x = 3 and width 3.
    if (dragging_) {
        const PictureRect dragged{std::min(dragStart_.x, dragEnd_.x), std::min(dragStart_.y, dragEnd_.y),
                                  std::abs(dragEnd_.x - dragStart_.x) + 1, std::abs(dragEnd_.y - dragStart_.y) + 1};
        DrawDashedOutline(dc, ScreenRect(dragged));
    } else if (selection_) {
        DrawDashedOutline(dc, ScreenRect(*selection_));
    }
}

// Handles both bars: the horizontal requests share their values with the vertical ones named here.
// The new position may overshoot, as UpdateScrollBars clamps it.
void PictureView::Scroll(int bar, WORD request)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, bar, &info);
    long &position = bar == SB_HORZ ? scroll_.x : scroll_.y;
    switch (request) {
    case SB_LINEUP: position -= 16; break;
    case SB_LINEDOWN: position += 16; break;
    case SB_PAGEUP: position -= static_cast<long>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<long>(info.nPage); break;
    case SB_THUMBTRACK:
    // The position comes from GetScrollInfo because the message itself carries only 16 bits of it.
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: return;
    }
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, FALSE);
}

void PictureView::EndDrag(LPARAM lParam)
{
    if (const std::optional<POINT> end = PicturePoint(lParam, true))
        dragEnd_ = *end;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once, and that handler would otherwise treat the drag as broken off.
    dragging_ = false;
    ReleaseCapture();
    // Start and end on the same picture pixel count as a click, which reports no selection. At a
    // high zoom the mouse may have moved a little within that pixel.
    if (dragStart_.x == dragEnd_.x && dragStart_.y == dragEnd_.y) {
        onSelect_(std::nullopt);
        return;
    }
    onSelect_(PictureRect{std::min(dragStart_.x, dragEnd_.x), std::min(dragStart_.y, dragEnd_.y),
                          std::abs(dragEnd_.x - dragStart_.x) + 1, std::abs(dragEnd_.y - dragStart_.y) + 1});
}

LRESULT CALLBACK PictureView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<PictureView *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PictureView::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window_, &paint);
        const RECT client = ClientRect(window_);
        // Drawn off screen first, so that a repaint during a run does not flicker.
        MemoryDC buffer;
        // Made to match the window's DC, since a new memory DC would give a monochrome bitmap. The
        // size is at least 1 x 1 because a zero side would also give a monochrome one.
        BitmapObject canvas(CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom)));
        {
            const ObjectSelection selected(buffer.get(), canvas.get());
            Paint(buffer.get(), client);
            BitBlt(dc, 0, 0, client.right, client.bottom, buffer.get(), 0, 0, SRCCOPY);
        }
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased: WM_PAINT covers the whole client area itself, and
        // erasing first would flicker.
        return 1;
    case WM_SIZE:
        UpdateScrollBars();
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        scroll_.y -= GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelStep;
        UpdateScrollBars();
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        if (const std::optional<POINT> start = PicturePoint(lParam, false); start && inputEnabled_) {
            dragging_ = true;
            dragStart_ = dragEnd_ = *start;
            // The capture keeps moves and the button's release coming here when the mouse leaves
            // the window. The start had to lie on the picture; later points are clamped to it.
            SetCapture(window_);
            InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSEMOVE:
        onPointer_(PicturePoint(lParam, false));
        if (dragging_) {
            dragEnd_ = *PicturePoint(lParam, true);
            InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging_)
            EndDrag(lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so no button release will arrive; the drag ends and the
        // earlier selection is drawn again.
        if (dragging_ && reinterpret_cast<HWND>(lParam) != window_) {
            dragging_ = false;
            InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// The picture in the window: drawn at a zoom (fit, 100%, in and out by
// steps), scrolled when larger than the view, with the selection's dashed
// outline over it; a rectangle dragged with the mouse becomes the selection.
#pragma once

#include "commands/workbench.h"
#include "image_io/image_files.h"

#include <functional>
#include <optional>

class PictureView {
public:
    using SelectionListener = std::function<void(const std::optional<PictureRect> &)>; // none: a click, no drag
    using PointerListener = std::function<void(const std::optional<POINT> &)>;         // none: off the picture

    bool Create(HWND parent, SelectionListener onSelect, PointerListener onPointer);
    HWND window() const { return window_; }

    // What to draw; the view keeps the pointers until the next call.
    void Show(const LoadedImage *picture, const std::optional<PictureRect> &selection);
    void Fit();        // the whole picture in the view, in whole steps when it is smaller
    void ActualSize(); // one picture pixel per screen pixel
    void ZoomIn();
    void ZoomOut();
    double zoom() const { return zoom_; }
    // While a filter runs the picture takes no drags.
    void SetInputEnabled(bool enabled) { inputEnabled_ = enabled; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT &client) const;
    void SetZoom(double zoom);
    void UpdateScrollBars();
    void Scroll(int bar, WORD request);
    POINT Origin() const; // where the picture's top left corner is drawn
    SIZE PictureSize() const;
    std::optional<POINT> PicturePoint(LPARAM lParam, bool clamp) const;
    RECT ScreenRect(const PictureRect &rect) const;
    void EndDrag(LPARAM lParam);

    HWND window_ = nullptr;
    SelectionListener onSelect_;
    PointerListener onPointer_;
    const LoadedImage *picture_ = nullptr;
    std::optional<PictureRect> selection_;
    double zoom_ = 1;
    POINT scroll_ = {0, 0};
    bool inputEnabled_ = true;
    bool dragging_ = false;
    POINT dragStart_ = {0, 0};
    POINT dragEnd_ = {0, 0};
};

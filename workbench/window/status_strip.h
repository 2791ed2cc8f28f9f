// The status bar along the bottom of the window: the picture's size, depth
// and zoom, the pixel under the cursor, and the last command's line; while
// a filter runs, its progress and a Cancel button take the line's place, and
// what is running (the filter's name and its percentage) the pixel's, just
// left of the bar.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class StatusStrip {
public:
    // `cancelCommand` is the WM_COMMAND identifier the Cancel button sends to `parent`.
    bool Create(HWND parent, WORD cancelCommand);
    // Follows the parent's new size; answers the strip's height.
    int Layout();

    void SetPicture(const std::string &size, const std::string &depth, const std::string &zoom);
    void SetPixel(const std::string &text);
    void SetLine(const std::string &text);

    void BeginProgress(const std::string &filterName);
    void SetProgress(int32_t position, int32_t total);
    void EndProgress();
    HWND cancelButton() const { return cancel_; }

private:
    void SetPart(int part, const std::string &text);
    void PlaceProgress();
    void ShowRunning(int percent);

    HWND bar_ = nullptr;
    HWND progress_ = nullptr;
    HWND cancel_ = nullptr;
    int lastPermille_ = -1;
    std::string running_; // the filter's name while it runs; empty otherwise
};

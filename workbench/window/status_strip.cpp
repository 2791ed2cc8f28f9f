/*
 * Runs a status bar, with a progress bar and a Cancel button laid over one of its parts. A run
 * goes from BeginProgress through SetProgress to EndProgress, and a non-empty running_ marks it as
 * under way. During that time the pixel part belongs to the run's name and percentage, so SetPixel
 * leaves it alone.
 */
#include "window/status_strip.h"

#include "win32/wide_text.h"

#include <commctrl.h>

namespace {

enum Part { kSizePart, kDepthPart, kZoomPart, kPixelPart, kLinePart, kPartCount };
// The right edge of each part but the last, which takes the rest.
const int kPartEdges[kPartCount] = {100, 180, 250, 470, -1};

constexpr int kProgressWidth = 220;
constexpr int kCancelWidth = 64;

} // namespace

bool StatusStrip::Create(HWND parent, WORD cancelCommand)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    bar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBARS_SIZEGRIP, 0, 0, 0,
                           0, parent, nullptr, instance, nullptr);
    // Siblings over the bar rather than its children: the button's clicks
    // then go to the main window, which the bar would not pass on.
    progress_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, parent, nullptr, instance,
                                nullptr);
    cancel_ = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(cancelCommand)), instance, nullptr);
    if (bar_ == nullptr || progress_ == nullptr || cancel_ == nullptr)
        return false;
    SendMessageW(cancel_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // The bar counts in thousandths, the unit of SetProgress.
    SendMessageW(progress_, PBM_SETRANGE32, 0, 1000);
    SendMessageW(bar_, SB_SETPARTS, kPartCount, reinterpret_cast<LPARAM>(kPartEdges));
    return true;
}

int StatusStrip::Layout()
{
    // A status bar sizes and places itself on WM_SIZE, whatever the values sent; only then are its
    // parts' positions right for PlaceProgress.
    SendMessageW(bar_, WM_SIZE, 0, 0);
    PlaceProgress();
    RECT rect = {};
    GetWindowRect(bar_, &rect);
    return rect.bottom - rect.top;
}

void StatusStrip::PlaceProgress()
{
    RECT part = {};
    SendMessageW(bar_, SB_GETRECT, kLinePart, reinterpret_cast<LPARAM>(&part));
    // The part's rectangle is in the bar's coordinates, but the two controls are placed in the
    // parent's.
    MapWindowPoints(bar_, GetParent(bar_), reinterpret_cast<POINT *>(&part), 2);
    const int height = part.bottom - part.top - 2;
    SetWindowPos(progress_, HWND_TOP, part.left + 2, part.top + 1, kProgressWidth, height, SWP_NOACTIVATE);
    SetWindowPos(cancel_, HWND_TOP, part.left + kProgressWidth + 8, part.top, kCancelWidth, height + 2, SWP_NOACTIVATE);
}

void StatusStrip::SetPart(int part, const std::string &text)
{
    SendMessageW(bar_, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(WideText(text).c_str()));
}

void StatusStrip::SetPicture(const std::string &size, const std::string &depth, const std::string &zoom)
{
    SetPart(kSizePart, size);
    SetPart(kDepthPart, depth);
    SetPart(kZoomPart, zoom);
}

void StatusStrip::SetPixel(const std::string &text)
{
    if (running_.empty())
        SetPart(kPixelPart, text);
}

void StatusStrip::ShowRunning(int percent)
{
    SetPart(kPixelPart, running_ + ": " + std::to_string(percent) + "%");
}

void StatusStrip::SetLine(const std::string &text)
{
    SetPart(kLinePart, text);
}

void StatusStrip::BeginProgress(const std::string &filterName)
{
    SetLine("");
    // The name must not be empty, or SetPixel would take the run as over.
    running_ = filterName.empty() ? "Running" : filterName;
    ShowRunning(0);
    // No real value is -1, so the first report always gets through.
    lastPermille_ = -1;
    SendMessageW(progress_, PBM_SETPOS, 0, 0);
    PlaceProgress();
    ShowWindow(progress_, SW_SHOWNA);
    ShowWindow(cancel_, SW_SHOWNA);
    EnableWindow(cancel_, TRUE);
}

// Only a change the bar can show is drawn: filters report every row.
void StatusStrip::SetProgress(int32_t position, int32_t total)
{
    if (total <= 0)
        return;
    // Positions count from 0, so the + 1 lets the last one reach the end: 479 of 480 gives 1000.
    // The 64-bit product cannot overflow.
    const int permille = static_cast<int>((static_cast<int64_t>(position) + 1) * 1000 / total);
    if (permille == lastPermille_)
        return;
    // The text changes only with whole percents, so going from 120 to 129 moves the bar alone.
    if (permille / 10 != lastPermille_ / 10)
        ShowRunning(permille / 10);
    lastPermille_ = permille;
    SendMessageW(progress_, PBM_SETPOS, permille, 0);
}

void StatusStrip::EndProgress()
{
    // Hands the pixel part back to SetPixel.
    running_.clear();
    SetPart(kPixelPart, "");
    ShowWindow(progress_, SW_HIDE);
    ShowWindow(cancel_, SW_HIDE);
}

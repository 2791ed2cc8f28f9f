/*
 * Runs the main window: it creates the controls, pumps messages, and turns menu, shortcut, drop
 * and mouse input into calls on the workbench, whose results come back as status lines and view
 * callbacks. Filters run on the window's own thread, so Report and CancelRequested pump messages
 * from inside the run. Meanwhile running_ holds commands back, and cancelRequested_ carries a
 * Cancel click, Esc or a close to the filter's next query. BeginRun and EndRun must bracket each
 * run, since they set and clear that state.
 */
#include "window/main_window.h"

#include "win32/path_parts.h"
#include "win32/wide_text.h"
#include "window/file_dialogs.h"
#include "window/picture_text.h"
#include "window/recent_files.h"

#include <shellapi.h>

namespace {

const wchar_t kClassName[] = L"KelpoWorkbench";
const char kProgramName[] = "KELPO Workbench";

// While a filter runs, the waiting messages are handled at most this often:
// filters report every row, and a row is often far shorter.
constexpr DWORD kHandleInterval = 15;
// How often an open menu is looked at while a script runs.
constexpr UINT_PTR kMenuWatchTimer = 1;
constexpr UINT kMenuWatchInterval = 50;

} // namespace

MainWindow::~MainWindow()
{
    if (shortcuts_ != nullptr)
        DestroyAcceleratorTable(shortcuts_);
    // Destroying the window sends WM_DESTROY back into Handle, which clears window_; a window the
    // user already closed is therefore not destroyed twice.
    if (window_ != nullptr)
        DestroyWindow(window_);
}

bool MainWindow::Create(std::string &error)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    // The menu has to exist before the window, which takes it over at creation and destroys it
    // with itself.
    menu_ = CreateMainMenu(workbench_.shelf());
    shortcuts_ = CreateShortcuts();
    if (RegisterClassExW(&windowClass) == 0 ||
        CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, WideText(kProgramName).c_str(),
                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, menu_,
                        windowClass.hInstance, this) == nullptr) {
        error = "cannot create the window (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // Needs window_, which WindowProc has set by now, during CreateWindowExW.
    if (!placement_.Install(window_)) {
        error = "cannot watch for dialogs (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    SetRecentFiles(menu_, LoadRecentFiles());
    workbench_.Attach(this);
    UpdatePictureStatus();
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    return true;
}

int MainWindow::RunMessageLoop()
{
    MSG message;
    // WM_QUIT makes GetMessageW return 0 and an error makes it return -1; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A message taken as a shortcut has already been sent on as a command, so it must not be
        // dispatched as a key too.
        if (window_ != nullptr && TranslateAcceleratorW(window_, shortcuts_, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void MainWindow::HandleMessagesFor(unsigned milliseconds)
{
    const DWORD start = GetTickCount();
    waitEnd_ = start + milliseconds;
    // Clears waitEnd_ on every way out, the early return at WM_QUIT included, so that WatchMenu
    // never sees a wait that is over.
    struct WaitOver {
        std::optional<DWORD> &end;
        ~WaitOver() { end.reset(); }
    } over{waitEnd_};
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // PeekMessageW has removed the quit message, so it is posted again for
                // RunMessageLoop to find.
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            if (window_ != nullptr && TranslateAcceleratorW(window_, shortcuts_, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (window_ != nullptr)
            UpdateWindow(window_);
        // The unsigned difference stays right when the tick count wraps. With 0 milliseconds the
        // loop ends here, after one pass over the waiting messages.
        const DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
    } while (window_ != nullptr);
}

bool MainWindow::TakeClosedMenu()
{
    // Reading the flag clears it, so each closing is reported once.
    const bool closed = closedMenu_;
    closedMenu_ = false;
    return closed;
}

// In a menu's loop (the menu dispatches the timer): past the wait's end, or
// outside any wait, the menu is closed, however many levels were open.
void MainWindow::WatchMenu()
{
    // The signed difference holds across a wrap of the tick count: with the end at 5 and the count
    // 10 ticks before it, at 0xFFFFFFFB, it is -10, still waiting, where a plain comparison would
    // say the end had passed.
    const bool waiting = waitEnd_ && static_cast<LONG>(GetTickCount() - *waitEnd_) < 0;
    if (waiting)
        return;
    KillTimer(window_, kMenuWatchTimer);
    EndMenu();
    closedMenu_ = true;
}

StepResult MainWindow::OpenFile(const std::string &path)
{
    const StepResult result = workbench_.Open(path);
    // Only a picture that did open enters the recent list.
    if (result.status == ExitStatus::Done)
        SetRecentFiles(menu_, RememberRecentFile(path));
    return result;
}

void MainWindow::Zoom(Command command)
{
    switch (command) {
    case kZoomFit: view_.Fit(); break;
    case kZoomActual: view_.ActualSize(); break;
    case kZoomIn: view_.ZoomIn(); break;
    case kZoomOut: view_.ZoomOut(); break;
    default: return;
    }
    UpdatePictureStatus();
}

// Only stores the request: Report acts on it at the first position at or past the row, and EndRun
// drops it if no report got that far. With row 100 and reports at 96 and 112, the press comes at
// 112.
void MainWindow::PressCancelAt(int32_t row, unsigned holdMilliseconds)
{
    cancelAtRow_ = row;
    cancelHold_ = holdMilliseconds;
}

void MainWindow::BeginRun()
{
    running_ = true;
    // A cancel left over from the last run would otherwise stop this one at its first query.
    cancelRequested_ = false;
    view_.SetInputEnabled(false);
}

void MainWindow::Begin(const std::string &filterName)
{
    status_.BeginProgress(filterName);
    UpdateWindow(window_);
}

void MainWindow::EndRun()
{
    running_ = false;
    cancelAtRow_.reset();
    status_.EndProgress();
    view_.SetInputEnabled(true);
    // Posted, not sent, so that the code that started the run can return before the window goes.
    // As running_ is false by now, WM_CLOSE destroys the window this time.
    if (closeAfterRun_)
        PostMessageW(window_, WM_CLOSE, 0, 0);
}

void MainWindow::PictureChanged(bool opened)
{
    // The view is handed the picture's address, so it has to be shown again whenever the
    // workbench's shown picture changes.
    view_.Show(&workbench_.shownPicture(), workbench_.selection());
    // Only a newly opened picture resets the zoom; other changes keep it. The status text comes
    // after, since it includes the zoom.
    if (opened)
        view_.Fit();
    UpdatePictureStatus();
    UpdateTitle();
}

void MainWindow::SelectionChanged()
{
    view_.Show(&workbench_.shownPicture(), workbench_.selection());
}

void MainWindow::PluginDisabled(size_t plugin)
{
    DisablePluginMenus(menu_, plugin);
    DrawMenuBar(window_);
}

void MainWindow::Report(int32_t position, int32_t total)
{
    status_.SetProgress(position, total);
    if (cancelAtRow_ && position >= *cancelAtRow_) {
        // Cleared before messages are pumped, so the press happens once.
        cancelAtRow_.reset();
        UpdateWindow(window_);
        HandleWaitingMessages();
        HandleMessagesFor(cancelHold_);
        SendMessageW(status_.cancelButton(), BM_CLICK, 0, 0);
    }
    HandleWaitingMessages();
}

bool MainWindow::CancelRequested()
{
    // Pumps first, so that a click or Esc already waiting can count for this very query.
    HandleWaitingMessages();
    return cancelRequested_;
}

// During a run: the window repaints, Cancel and Esc stop the filter, and
// the commands wait (OnCommand ignores them while running_).
void MainWindow::HandleWaitingMessages()
{
    const DWORD now = GetTickCount();
    // Called again within 15 ms, this returns at once: after handling at 1000, a call at 1010 is
    // skipped and one at 1015 goes through.
    if (now - lastHandled_ < kHandleInterval)
        return;
    lastHandled_ = now;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) { // for the loop that runs after the filter
            PostQuitMessage(static_cast<int>(message.wParam));
            cancelRequested_ = true;
            return;
        }
        // Caught before dispatch, so Esc cancels whichever of the thread's windows has the focus.
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
            cancelRequested_ = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object's pointer arrives with WM_NCCREATE and is kept in the window. Messages before
    // that find no object and get the default handling. Setting window_ here matters, as WM_CREATE
    // uses it before CreateWindowExW has returned.
    if (message == WM_NCCREATE) {
        auto *self = static_cast<MainWindow *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto *self = reinterpret_cast<MainWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Answering -1 makes CreateWindowExW fail, which Create reports as its error.
        if (!view_.Create(
                window_, [this](const std::optional<PictureRect> &rect) {
                    if (rect)
                        ShowResult(workbench_.Select(*rect));
                    else
                        workbench_.SelectNone();
                },
                [this](const std::optional<POINT> &point) { OnPointer(point); }) ||
            !status_.Create(window_, kCancelRun))
            return -1;
        return 0;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    // Items are greyed and checked just before a menu opens, so no command has to refresh them
    // itself.
    case WM_INITMENUPOPUP:
        UpdateMenus();
        return 0;
    case WM_ENTERMENULOOP:
        if (scripted_)
            SetTimer(window_, kMenuWatchTimer, kMenuWatchInterval, nullptr);
        return 0;
    case WM_EXITMENULOOP:
        KillTimer(window_, kMenuWatchTimer);
        return 0;
    case WM_TIMER:
        if (wParam == kMenuWatchTimer)
            WatchMenu();
        return 0;
    case WM_DROPFILES: {
        const HDROP drop = reinterpret_cast<HDROP>(wParam);
        wchar_t path[MAX_PATH * 4] = {};
        const bool named = DragQueryFileW(drop, 0, path, MAX_PATH * 4) > 0;
        // The drop handle is released even when the file is ignored because a filter is running.
        // Of several files dropped, only the first is opened.
        DragFinish(drop);
        if (named && !running_)
            ShowFileResult(OpenFile(Utf8Text(path)));
        return 0;
    }
    case WM_CLOSE:
        if (running_) { // the filter stops at its next query; the window closes after it
            cancelRequested_ = true;
            closeAfterRun_ = true;
            return 0;
        }
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        // A null window_ is what closed() reports and what ends the loop in HandleMessagesFor.
        window_ = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::OnCommand(WORD command)
{
    if (command == kCancelRun) {
        // Tested before the running_ check below, as this is the one command a run accepts.
        // Outside a run it leaves the flag false.
        cancelRequested_ = running_;
        return;
    }
    if (running_)
        return;
    // Every id from kFilterFirst up is taken for a filter, so the ids handled below must be
    // smaller.
    if (command >= kFilterFirst) {
        RunMenuFilter(command);
        return;
    }
    if (command >= kAboutFirst && command < kAboutFirst + kMaxPlugins) {
        ShowResult(workbench_.About(command - kAboutFirst));
        return;
    }
    if (command >= kRecentFirst && command < kRecentFirst + kRecentCount) {
        const std::vector<std::string> recent = LoadRecentFiles();
        if (command - kRecentFirst < static_cast<int>(recent.size()))
            ShowFileResult(OpenFile(recent[command - kRecentFirst]));
        return;
    }
    if (const CommandRow *row = FindCommandRow(command))
        row->action(*this);
}

void MainWindow::RunMenuFilter(WORD command)
{
    // Undoes the numbering of FiltersMenu: an offset of 515 gives plug-in 515 / 256 = 2 and filter
    // 515 % 256 = 3.
    const size_t plugin = (command - kFilterFirst) / kFiltersPerPlugin;
    const uint32_t filter = (command - kFilterFirst) % kFiltersPerPlugin;
    if (plugin < workbench_.shelf().plugins().size())
        ShowResult(workbench_.RunFilter(plugin, filter, {}, DialogAnswers()));
}

void MainWindow::AskAndOpen()
{
    if (const std::optional<std::string> path = AskFileToOpen(window_))
        ShowFileResult(OpenFile(*path));
}

void MainWindow::Save()
{
    // A name is asked for when the picture has no path or its path gives no format.
    SaveAsked(workbench_.path().empty() || !FormatOfPath(workbench_.path()));
}

void MainWindow::SaveAs()
{
    SaveAsked(true);
}

void MainWindow::SaveAsked(bool askName)
{
    if (!workbench_.hasPicture())
        return;
    // Stays empty when no name is asked for, which leaves the choice of file to the workbench's
    // own path.
    std::string path;
    if (askName) {
        const std::optional<std::string> asked = AskFileToSave(window_, workbench_.path());
        if (!asked)
            return;
        path = *asked;
    }
    ShowFileResult(workbench_.Save(path));
    UpdateTitle();
}

void MainWindow::ShowResult(const StepResult &result)
{
    status_.SetLine(result.line);
}

// A file that could not be opened or written gets a box as well, since the
// user waits for it.
void MainWindow::ShowFileResult(const StepResult &result)
{
    ShowResult(result);
    if (result.status == ExitStatus::BadInput)
        MessageBoxW(window_, WideText(result.line).c_str(), WideText(kProgramName).c_str(), MB_OK | MB_ICONWARNING);
}

void MainWindow::Layout()
{
    RECT client = {};
    GetClientRect(window_, &client);
    // The strip is laid out first because the view gets the height it leaves: 600 less a strip of
    // 22 makes 578.
    const int statusHeight = status_.Layout();
    MoveWindow(view_.window(), 0, 0, client.right, client.bottom - statusHeight, TRUE);
}

void MainWindow::UpdateTitle()
{
    const std::string title = workbench_.path().empty() ? kProgramName : FileNameOf(workbench_.path()) + " - " + kProgramName;
    SetWindowTextW(window_, WideText(title).c_str());
}

void MainWindow::UpdatePictureStatus()
{
    if (!workbench_.hasPicture()) {
        status_.SetPicture("", "", "");
        return;
    }
    const LoadedImage &picture = workbench_.shownPicture();
    status_.SetPicture(SizeText(picture), DepthText(picture),
                       ZoomText(view_.zoom()) + (workbench_.showingBefore() ? " before" : ""));
}

void MainWindow::UpdateMenus()
{
    UpdateMenuItems(menu_, workbench_);
}

void MainWindow::OnPointer(const std::optional<POINT> &point)
{
    // With the pointer off the picture, or no picture open, the empty text clears the last pixel
    // shown.
    status_.SetPixel(point && workbench_.hasPicture() ? PixelText(workbench_.shownPicture(), point->x, point->y) : "");
}

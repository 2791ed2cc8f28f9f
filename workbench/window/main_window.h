// The workbench's window: the menus, the picture and the status bar around
// the commands of Workbench. While a filter runs, its progress reports and
// cancel queries come here: each one handles the messages waiting, so that
// the window repaints and its Cancel button (or Esc) can stop the filter,
// while every other command waits for the run to end.
#pragma once

#include "commands/workbench.h"
#include "window/dialog_placement.h"
#include "window/main_menu.h"
#include "window/picture_view.h"
#include "window/status_strip.h"

#include <optional>
#include <string>

class MainWindow : public WorkbenchView, public RunProgress {
public:
    explicit MainWindow(Workbench &workbench) : workbench_(workbench) {}
    ~MainWindow() override;
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    bool Create(std::string &error);
    // Handles messages until the window is closed; answers the quit code.
    int RunMessageLoop();
    // Handles messages for `milliseconds` (0: those already waiting).
    void HandleMessagesFor(unsigned milliseconds);
    // A script drives the window: a menu opened meanwhile (by a key or a
    // click) is closed at the end of the wait it was opened in, or at once
    // outside one, since the menu's own loop would hold the script until
    // someone closed it.
    void SetScripted() { scripted_ = true; }
    // Whether a menu was closed so since the last question.
    bool TakeClosedMenu();
    bool closed() const { return window_ == nullptr; }

    // Opens a picture and remembers it among the recent files.
    StepResult OpenFile(const std::string &path);
    void ShowLine(const std::string &text) { status_.SetLine(text); }

    // What the menus' commands do (see command_table.h).
    Workbench &workbench() { return workbench_; }
    void ShowResult(const StepResult &result);
    // Asks for a picture to open.
    void AskAndOpen();
    // Into the picture's file, in its format; a picture read from a format
    // that is not written (GIF) asks for a name, as Save As does.
    void Save();
    void SaveAs();
    void Zoom(Command command);
    // The next run's Cancel button is pressed once a progress report reaches
    // `row`, after the window has shown that progress for `holdMilliseconds`.
    void PressCancelAt(int32_t row, unsigned holdMilliseconds);

    // WorkbenchView
    HWND owner() override { return window_; }
    RunProgress &progress() override { return *this; }
    void BeginRun() override;
    void EndRun() override;
    void PictureChanged(bool opened) override;
    void SelectionChanged() override;
    void PluginDisabled(size_t plugin) override;

    // RunProgress
    void Begin(const std::string &filterName) override;
    void Report(int32_t position, int32_t total) override;
    bool CancelRequested() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(WORD command);
    void RunMenuFilter(WORD command);
    void SaveAsked(bool askName);
    void ShowFileResult(const StepResult &result);
    void Layout();
    void UpdateTitle();
    void UpdatePictureStatus();
    void UpdateMenus();
    void OnPointer(const std::optional<POINT> &point);
    void HandleWaitingMessages();
    void WatchMenu();

    Workbench &workbench_;
    HWND window_ = nullptr;
    HMENU menu_ = nullptr;
    HACCEL shortcuts_ = nullptr;
    PictureView view_;
    StatusStrip status_;
    DialogPlacement placement_;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool closeAfterRun_ = false;
    std::optional<int32_t> cancelAtRow_;
    unsigned cancelHold_ = 0;
    DWORD lastHandled_ = 0;
    bool scripted_ = false;
    std::optional<DWORD> waitEnd_; // the tick count a scripted wait ends at, while it lasts
    bool closedMenu_ = false;
};

// What the workbench can do, whoever asks: the menus, a dropped file and a
// script all come here, and each command answers with kelhost's statuses
// and one line. The window shows the state kept here (the picture, the
// selection, the history) through WorkbenchView.
#pragma once

#include "image_io/image_files.h"
#include "picture/undo_history.h"
#include "plugins/filter_run.h"
#include "plugins/plugin_shelf.h"
#include "run/exit_status.h"

#include <optional>
#include <string>
#include <vector>

struct StepResult {
    ExitStatus status = ExitStatus::Done;
    std::string line;
};

// A rectangle of the picture: top-left column and row (row 0 at the top), size.
struct PictureRect {
    long x = 0, y = 0, width = 0, height = 0;
};

class WorkbenchView {
public:
    virtual ~WorkbenchView() = default;
    virtual HWND owner() = 0;
    virtual RunProgress &progress() = 0;
    // From the parameter dialog to the filter's end: the window takes no other command.
    virtual void BeginRun() = 0;
    virtual void EndRun() = 0;
    // `opened`: a new picture, to be fitted in the window; otherwise new pixels.
    virtual void PictureChanged(bool opened) = 0;
    virtual void SelectionChanged() = 0;
    virtual void PluginDisabled(size_t plugin) = 0;
};

// How a run meets the parameter dialog: left to the user from the menus,
// worked by the workbench for a script.
struct DialogAnswers {
    bool interactive = true;
    std::string chooseWord;
    unsigned showMilliseconds = 0;
};

class Workbench {
public:
    explicit Workbench(PluginShelf &shelf) : shelf_(shelf) {}
    void Attach(WorkbenchView *view) { view_ = view; }

    StepResult Open(const std::string &path);
    // Empty `path`: the picture's own file.
    StepResult Save(const std::string &path);
    StepResult Select(const PictureRect &rect);
    void SelectNone();
    StepResult RunFilter(size_t plugin, uint32_t filter, const std::vector<ParamValue> &params,
                         const DialogAnswers &answers);
    StepResult RepeatLast(const DialogAnswers &answers);
    StepResult Undo();
    StepResult Redo();
    StepResult About(size_t plugin);
    void ShowBefore(bool before);

    PluginShelf &shelf() { return shelf_; }
    bool hasPicture() const { return static_cast<bool>(picture_.image); }
    // What the window shows: the picture, or the one before the last step.
    const LoadedImage &shownPicture() const;
    bool showingBefore() const { return showBefore_ && history_.before() != nullptr; }
    const std::string &path() const { return path_; }
    const std::optional<PictureRect> &selection() const { return selection_; }
    const UndoHistory &history() const { return history_; }
    bool canRepeat() const { return last_.has_value() && !shelf_.plugins()[last_->plugin].crashed; }

private:
    struct LastRun {
        size_t plugin;
        uint32_t filter;
        std::vector<ParamValue> values;
    };
    StepResult Run(size_t plugin, uint32_t filter, const std::vector<ParamValue> &params, bool askValues,
                   const DialogAnswers &answers);
    void Disable(size_t plugin, const std::string &crash);

    PluginShelf &shelf_;
    WorkbenchView *view_ = nullptr;
    LoadedImage picture_;
    std::string path_;
    std::optional<PictureRect> selection_;
    UndoHistory history_;
    bool showBefore_ = false;
    std::optional<LastRun> last_;
};

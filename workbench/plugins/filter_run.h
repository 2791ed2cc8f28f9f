// One run of a filter on the workbench's picture, as an editor runs it: the
// parameter dialog first when the filter has a parameter block, then the
// filter on a copy of the picture, on this thread, with progress and cancel
// passed on to the window. The picture itself is never handed over: a
// refusal, a cancel or a crash leaves it as it was, and a run that ends well
// gives the picture the filter left.
#pragma once

#include "image_io/image_files.h"
#include "kelpo/kelpo_plugin.h"
#include "run/exit_status.h"
#include "run/param_dialog.h"
#include "run/run_request.h"

#include <cstdint>
#include <string>
#include <vector>

// What the window does while a filter runs: shows its progress, keeps
// itself painted, and says whether the user asked to stop.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    virtual void Begin(const std::string &filterName) = 0; // the filter, named as its menu item, is about to be called
    virtual void Report(int32_t position, int32_t total) = 0;
    virtual bool CancelRequested() = 0;
};

struct FilterRun {
    const kelFilterHeader *filter = nullptr;
    kelFilterProc procedure = nullptr;
    const LoadedImage *picture = nullptr;
    std::string path;                  // the picture's file, which the filter reads as its file name; may be empty
    SelectionRequest selection;        // none or a rectangle
    std::vector<ParamValue> params;    // over the filter's defaults
    bool askValues = true;             // show the parameter dialog, when the filter has a block
    DialogDriving dialog;              // how it is worked
    RunProgress *progress = nullptr;
};

struct FilterOutcome {
    ExitStatus status = ExitStatus::Done;
    std::string line;     // what happened, one line
    bool crashed = false; // the plug-in crashed: it is not to be called again
    bool unchanged = false; // with Done: the picture came back as it went in
    std::vector<ParamValue> values; // the values the filter ran with, for running it again
    LoadedImage result;   // with Done: the picture the filter left
};

FilterOutcome RunFilterOnPicture(const FilterRun &run);

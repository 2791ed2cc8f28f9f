// The host's parameter dialog for one filter, built from its parameter
// block: for each integer parameter a label and a field that starts from the
// parameter's value and takes whole numbers from its minimum to its maximum;
// OK and Cancel; and a free band across the top for the plug-in's own
// controls. Once the dialog window exists the block's dialogOpenProc is
// called with (dialog, 0); when the dialog closes, dialogCloseProc with
// (0, 0), before the window goes.
//
// The dialog is either left to the user, or driven by the host itself: it
// selects a word in a drop-down list that the plug-in placed, as a user
// would, and then presses OK.
#pragma once

#include "kelpo/kelpo_plugin.h"
#include "run/run_request.h"

#include <string>
#include <vector>

struct DialogDriving {
    bool interactive = false; // leave the dialog to the user
    std::string chooseWord;   // first select this entry of a drop-down list; empty: none
    HWND owner = nullptr;     // the window the dialog belongs to, or none
    // A driven dialog is first shown for this long, its messages handled,
    // so that someone watching a scripted run sees it; 0: not shown.
    unsigned showMilliseconds = 0;
};

enum class DialogOutcome { Accepted, Cancelled, Failed };

// `hooks` is the filter's own block, whose dialog hooks are called;
// `fields` the block whose integer parameters the fields start from.
// Accepted fills `chosen` with the value of every field; Failed gives a
// one-line reason in `error` (a word that no list has, a field that holds
// no value within its bounds when the host presses OK).
DialogOutcome RunParamDialog(const std::string &title, const kelParamBlock &hooks, const kelParamBlock &fields,
                             const DialogDriving &driving, std::vector<ParamValue> &chosen, std::string &error);

// One line of a workbench script, read into the command it names. A script
// drives the same commands as the menus (its verbs are the command table's):
//
//   open PATH                      the rest of the line is the path
//   select X,Y,W,H | all | none
//   filter PLUGIN FILTER [N=VALUE...]   PLUGIN by its file name, FILTER by id or index
//   choose TEXT                    the next dialog's drop-down list is set to TEXT
//   repeat                         Repeat Last
//   about PLUGIN                   the plug-in's About box
//   undo | redo
//   save PATH
//   zoom fit | 100 | in | out
//   view before | after
//   linger SECONDS                 dialogs and boxes stay shown this long before the script answers them
//   cancel at ROW                  the next run's Cancel button is pressed when it reports ROW
//   wait [SECONDS]                 the window goes on handling messages (and repainting) for that long
//   quit
//
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include "commands/workbench.h"
#include "run/run_request.h"
#include "window/command_table.h"

#include <optional>
#include <string>
#include <vector>

struct ScriptStep {
    ScriptVerb verb = ScriptVerb::Quit;
    std::string text;                // the path, the word, the plug-in (filter, about), the zoom or the view
    std::string filter;              // filter
    std::vector<ParamValue> params;  // filter
    PictureRect rect;                // select
    unsigned milliseconds = 0;       // linger, wait
    long row = 0;                    // cancel at
};

// False, with a reason in `error`, for a line that is no command; true with
// no step for a blank line or a comment.
bool ParseScriptLine(const std::string &line, std::optional<ScriptStep> &step, std::string &error);

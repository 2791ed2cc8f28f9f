// Runs a script (see script_step.h) in the open window, which stays shown
// and painted throughout. Each step is printed on standard output as it
// starts ("> LINE") and as it ends ("STATUS (status N): what happened"),
// with kelhost's statuses; the plug-in's message boxes are printed between
// as "[TITLE] TEXT" and answered with OK. A step that ends in an error
// (status 2) stops the script; refusals, cancels and crashes do not, so that
// a script can look at what they left. The answer is the worst status of
// the steps, as a batch of kelhost's has it.
#pragma once

#include "commands/workbench.h"
#include "window/main_window.h"

#include <string>

int RunScript(const std::string &path, Workbench &workbench, MainWindow &window);

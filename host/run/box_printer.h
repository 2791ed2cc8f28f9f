// How kelhost meets the plug-in's message boxes: by default it answers each
// with OK and prints it on stdout as one line "[TITLE] TEXT"; interactive
// runs leave them to the user.
#pragma once

#include "message_box_watcher.h"

#include <memory>

// The watcher to keep alive while the plug-in runs; null when interactive.
std::unique_ptr<MessageBoxWatcher> AnswerAndPrintBoxes(bool interactive);

// Every command of the workbench, one row each: where the menus list it,
// its keys, when it can be chosen, what the window does for it, and the
// script's verb for it. The menus, the keys, the window's enabling and
// dispatch, the script's parser and docs/workbench.md's table of script
// lines all read these rows; a new command is a row plus its own code.
//
// A few commands are rows of their own kind, built from what is there at
// run time: a filter per plug-in (Filters), an About item per plug-in
// (Help) and the recent files (File), by main_menu; the rows below hold the
// rest, and the script's steps that no menu has.
#pragma once

#include "commands/workbench.h"

#include <windows.h>

#include <vector>

class MainWindow;

enum Command : WORD {
    kNoCommand = 0, // a script's own step, in no menu
    kOpen = 100,
    kSave,
    kSaveAs,
    kExit,
    kUndo,
    kRedo,
    kSelectAll,
    kSelectNone,
    kRepeatLast,
    kZoomFit,
    kZoomActual,
    kZoomIn,
    kZoomOut,
    kShowBefore,
    kCancelRun,          // the status bar's Cancel button
    kRecentFirst = 200,  // one per recent file
    kAboutFirst = 300,   // one per plug-in
    kFilterFirst = 1000, // kFilterFirst + plug-in * kFiltersPerPlugin + filter
};

// What a script line does; a verb's own arguments may make it more precise
// (`select all` is SelectAll).
enum class ScriptVerb { Open, Select, SelectAll, SelectNone, Filter, Choose, Repeat, About, Undo, Redo, Save, Zoom,
                        View, Linger, CancelAt, Wait, Quit };

// The menu bar's menus, in its order.
enum class MenuName { File, Edit, Filters, View, Help, None };

// What the menu shows above an item.
enum class Above { Nothing, Separator, RecentFiles };

struct Shortcut {
    BYTE modifiers; // FCONTROL, FSHIFT; 0 with key 0: no shortcut
    WORD key;       // a virtual key
};

struct CommandRow {
    Command id;
    MenuName menu;
    Above above;
    const wchar_t *menuText; // with its shortcut after a tab, as menus show it
    Shortcut keys[2];
    bool (*enabled)(const Workbench &); // null: always
    bool (*checked)(const Workbench &); // null: no check mark
    void (*action)(MainWindow &);       // what the item and its keys do
    // The script's verb and the fixed words after it ("cancel at"); null
    // when scripts do not have it. Listed in this order in the script's
    // messages and in docs/workbench.md.
    const char *scriptWords;
    ScriptVerb verb; // the step a line of those words is read into
};

// The rows in the order of the scripts' verbs; within each menu, in the
// menu's order.
const std::vector<CommandRow> &CommandRows();

// The row of a menu item or key's command; null for one built at run time.
const CommandRow *FindCommandRow(WORD id);

// The main window's menus and keyboard shortcuts. Filters has one submenu
// per plug-in, each listing its filters by name; Help has an About item per
// plug-in. A plug-in that crashed is greyed out in both.
#pragma once

#include "plugin_shelf.h"

#include <windows.h>

#include <string>
#include <vector>

enum Command : WORD {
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
    kCancelRun,
    kRecentFirst = 200,  // one per recent file
    kAboutFirst = 300,   // one per plug-in
    kFilterFirst = 1000, // kFilterFirst + plug-in * kFiltersPerPlugin + filter
};
constexpr WORD kRecentCount = 8;
constexpr WORD kFiltersPerPlugin = 256; // a plug-in's filters past these are not offered
constexpr size_t kMaxPlugins = 100;

// The menu bar, with the shelf's plug-ins.
HMENU CreateMainMenu(PluginShelf &shelf);
HACCEL CreateShortcuts();

void SetRecentFiles(HMENU menu, const std::vector<std::string> &paths);
void DisablePluginMenus(HMENU menu, size_t plugin);

// The main window's menus and keyboard shortcuts, from the command table.
// Filters has one submenu per plug-in, each listing its filters by name;
// Help has an About item per plug-in. A plug-in that crashed is greyed out
// in both.
#pragma once

#include "plugins/plugin_shelf.h"
#include "window/command_table.h"

#include <windows.h>

#include <string>
#include <vector>

constexpr WORD kRecentCount = 8;
constexpr WORD kFiltersPerPlugin = 256; // a plug-in's filters past these are not offered
constexpr size_t kMaxPlugins = 100;

// The menu bar, with the shelf's plug-ins.
HMENU CreateMainMenu(PluginShelf &shelf);
HACCEL CreateShortcuts();
// Greys out, and checks, the items the table says, for the workbench as it is.
void UpdateMenuItems(HMENU menu, const Workbench &workbench);

void SetRecentFiles(HMENU menu, const std::vector<std::string> &paths);
void DisablePluginMenus(HMENU menu, size_t plugin);

// The plug-ins the workbench offers: every DLL in the folders of
// KELPO_PLUGIN_PATH (separated by ';'), in the "plugins" folder beside the
// program and in the --plugins folder, each loaded once (through
// PluginLibrary, so from exactly that file). A plug-in that crashes is kept
// loaded but marked, and offered no more for the rest of the session.
#pragma once

#include "run/plugin_library.h"

#include <memory>
#include <string>
#include <vector>

struct ShelfPlugin {
    std::string path;                       // as found, UTF-8
    std::string name;                       // the file's name without ".dll": what scripts call it
    std::unique_ptr<PluginLibrary> library;
    bool crashed = false;
};

class PluginShelf {
public:
    // Loads the plug-ins of one folder; a DLL that is no plug-in of this
    // interface is skipped with one line in `problems`.
    void AddFolder(const std::string &folder, std::vector<std::string> &problems);

    std::vector<ShelfPlugin> &plugins() { return plugins_; }
    // A plug-in by its name, or its file name, in any case; null when none.
    ShelfPlugin *Find(const std::string &name);

private:
    bool Holds(const std::wstring &fullPath) const;

    std::vector<ShelfPlugin> plugins_;
    std::vector<std::wstring> fullPaths_; // lower case, to load each file once
};

// The folders to search, in order: KELPO_PLUGIN_PATH, the program's
// "plugins" folder, then `extraFolder` when not empty.
std::vector<std::string> PluginFolders(const std::string &extraFolder);

// Loads a plug-in from exactly the file named, and its own dependencies from
// its folder and the system's: never a namesake from the current folder,
// the program's folder or PATH. This is the one way the host, the checker,
// kelbench and the tests load plug-ins, and the example to copy for a host
// of one's own.
//
// A host calls RestrictDllSearch first thing in main. Then:
//
//     PluginModule plugin = LoadPluginModule(L"plugins\\kelexample.dll");
//     if (!plugin.module) ...report DescribeLoadFailure(plugin)...
//
// A plug-in is code run inside the host's process, so where it comes from
// matters as much as what it does: LoadLibrary on a bare or relative name
// searches the program's folder first and then the current folder and PATH,
// which is how a planted DLL of the same name gets into someone's process.
#pragma once

#include <windows.h>

#include <string>

// Takes the current folder and PATH out of the search for every DLL that
// the program, or a plug-in, loads from now on. Systems too old for this
// (no SetDefaultDllDirectories) keep their search order; LoadPluginModule
// still loads by full path there.
void RestrictDllSearch();

enum class PluginLoadFailure {
    None,
    NotFound,         // no file by that name
    NotLoadable,      // the system would not load it; `windowsError` says why
    NamesakeLoaded,   // a different file of the same module name is already loaded
};

struct PluginModule {
    HMODULE module = nullptr;         // null on failure; the caller frees it
    std::wstring fullPath;            // the file asked for, made full
    PluginLoadFailure failure = PluginLoadFailure::None;
    DWORD windowsError = 0;           // with NotFound and NotLoadable
    std::wstring loadedPath;          // with NamesakeLoaded: the module the system gave instead
};

PluginModule LoadPluginModule(const std::wstring &path);

// Whether this system's loader takes the search flags (LOAD_LIBRARY_SEARCH_*);
// without them LoadPluginModule falls back to LOAD_WITH_ALTERED_SEARCH_PATH.
bool HasSearchFlags();

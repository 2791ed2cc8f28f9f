// Windows of the plug-in still open once a call into it has returned: a
// modal box or dialog ends inside the call, a modeless one stays and runs the
// plug-in's code after it, and after the unload. They are told from the
// system's own windows on the thread by their procedure, which lies in the
// plug-in's module.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

// The thread's top-level windows now.
std::set<HWND> ThreadWindows();

// Those in `now` but not in `before` whose window or dialog procedure lies in
// `plugin`, destroyed; their titles.
std::vector<std::string> DestroyLeftOpen(const std::set<HWND> &before, HMODULE plugin);

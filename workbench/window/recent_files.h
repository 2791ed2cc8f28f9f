// The pictures opened lately, newest first, kept for the user across
// sessions under HKEY_CURRENT_USER\Software\KELPO\Workbench.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> LoadRecentFiles();
// Puts `path` first (once) and keeps the list to its length; answers the new list.
std::vector<std::string> RememberRecentFile(const std::string &path);

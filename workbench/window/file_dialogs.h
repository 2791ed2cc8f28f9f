// The system's Open and Save As dialogs, for the picture formats the host
// reads and writes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

std::optional<std::string> AskFileToOpen(HWND owner);
std::optional<std::string> AskFileToSave(HWND owner, const std::string &current);

// Single-byte text in the system's code page (paths, plug-in texts) as the
// wide text that the system's Unicode interfaces take.
#pragma once

#include <string>

std::wstring WideText(const std::string &text);

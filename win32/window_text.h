// The text of a window or control, as single-byte text.
#pragma once

#include <windows.h>

#include <string>

std::string WindowText(HWND window);

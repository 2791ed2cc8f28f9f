// The plug-in's message boxes, answered at once with OK and recorded,
// instead of windows that nobody would close: its imports of MessageBoxA
// and MessageBoxW lead here.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct RecordedBox {
    std::string title;
    std::string text;
};

void InterceptMessageBoxes(HMODULE plugin);
// The boxes shown since the last call, oldest first.
std::vector<RecordedBox> TakeRecordedBoxes();

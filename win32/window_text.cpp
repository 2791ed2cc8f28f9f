#include "win32/window_text.h"

std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(GetWindowTextA(window, &text[0], length + 1));
    return text;
}

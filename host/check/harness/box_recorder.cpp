#include "check/harness/box_recorder.h"

#include "win32/import_redirect.h"

namespace {

std::vector<RecordedBox> g_boxes;

std::string Narrow(const wchar_t *text)
{
    if (text == nullptr)
        return std::string();
    // The length -1 counts the terminator too: "Hi" gives 3 bytes and a string of 2, a failed
    // conversion 0 and an empty string.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
        WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], bytes, nullptr, nullptr);
    return narrow;
}

int WINAPI RecordBoxA(HWND, LPCSTR text, LPCSTR title, UINT)
{
    g_boxes.push_back({title != nullptr ? title : "", text != nullptr ? text : ""});
    return IDOK;
}

int WINAPI RecordBoxW(HWND, LPCWSTR text, LPCWSTR title, UINT)
{
    g_boxes.push_back({Narrow(title), Narrow(text)});
    return IDOK;
}

} // namespace

void InterceptMessageBoxes(HMODULE plugin)
{
    RedirectImport(plugin, "user32.dll", "MessageBoxA", reinterpret_cast<const void *>(RecordBoxA));
    RedirectImport(plugin, "user32.dll", "MessageBoxW", reinterpret_cast<const void *>(RecordBoxW));
}

std::vector<RecordedBox> TakeRecordedBoxes()
{
    std::vector<RecordedBox> boxes;
    // The swap leaves the shared list empty, so no box is handed out twice.
    boxes.swap(g_boxes);
    return boxes;
}

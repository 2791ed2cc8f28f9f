#include "file_dialogs.h"

#include "wide_text.h"

#include <commdlg.h>

#include <vector>

namespace {

// Pairs of name and pattern, each ended by a null, the whole by two.
const wchar_t kReadable[] = L"Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.gif)\0"
                            L"*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.gif\0All files\0*.*\0";
const wchar_t kWritable[] = L"PNG (*.png)\0*.png\0BMP (*.bmp)\0*.bmp\0JPEG (*.jpg)\0*.jpg;*.jpeg\0"
                            L"TIFF (*.tif)\0*.tif;*.tiff\0";

// Long enough for any path the system takes.
constexpr DWORD kPathRoom = 32768;

} // namespace

std::optional<std::string> AskFileToOpen(HWND owner)
{
    std::vector<wchar_t> path(kPathRoom, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kReadable;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathRoom;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&dialog))
        return std::nullopt;
    return Utf8Text(path.data());
}

std::optional<std::string> AskFileToSave(HWND owner, const std::string &current)
{
    std::vector<wchar_t> path(kPathRoom, L'\0');
    const std::wstring start = WideText(current);
    if (start.size() < kPathRoom)
        std::copy(start.begin(), start.end(), path.begin());
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kWritable;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathRoom;
    dialog.lpstrDefExt = L"png"; // when the name has no extension
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog))
        return std::nullopt;
    return Utf8Text(path.data());
}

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

// The system's dialog on `start`, answering the file chosen; none when cancelled.
std::optional<std::string> AskFile(HWND owner, const wchar_t *filter, const std::string &start, DWORD flags, bool save)
{
    std::vector<wchar_t> path(kPathRoom, L'\0');
    const std::wstring wide = WideText(start);
    if (wide.size() < kPathRoom)
        std::copy(wide.begin(), wide.end(), path.begin());
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathRoom;
    dialog.lpstrDefExt = L"png"; // when a name to save has no extension
    dialog.Flags = flags | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)))
        return std::nullopt;
    return Utf8Text(path.data());
}

} // namespace

std::optional<std::string> AskFileToOpen(HWND owner)
{
    return AskFile(owner, kReadable, "", OFN_FILEMUSTEXIST, false);
}

std::optional<std::string> AskFileToSave(HWND owner, const std::string &current)
{
    return AskFile(owner, kWritable, current, OFN_OVERWRITEPROMPT, true);
}

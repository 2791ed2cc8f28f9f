#include "window/file_dialogs.h"

#include "image_io/image_files.h"
#include "win32/wide_text.h"

#include <commdlg.h>

#include <vector>

namespace {

// "*.jpg;*.jpeg": the patterns of a format's extensions.
std::wstring PatternsOf(ImageFormat format)
{
    std::wstring patterns;
    for (const std::string &word : ExtensionsOf(format))
        patterns += (patterns.empty() ? L"*." : L";*.") + WideText(word);
    return patterns;
}

// A filter list is pairs of name and pattern, each ended by a null, the
// whole by two (the string's own end is the second).
void AddFilter(std::wstring &filters, const std::wstring &name, const std::wstring &patterns)
{
    filters += name + L'\0' + patterns + L'\0';
}

// Every format read, as one filter, and then all files.
const std::wstring &ReadableFilters()
{
    static const std::wstring filters = [] {
        std::wstring patterns;
        for (const ImageFormat format : ImageFormatsInOrder())
            patterns += (patterns.empty() ? L"" : L";") + PatternsOf(format);
        std::wstring list;
        AddFilter(list, L"Pictures (" + patterns + L")", patterns);
        AddFilter(list, L"All files", L"*.*");
        return list;
    }();
    return filters;
}

// Each format written, the usual output first: "JPEG (*.jpg)" for *.jpg and *.jpeg.
const std::wstring &WritableFilters()
{
    static const std::wstring filters = [] {
        std::wstring list;
        const auto add = [&list](ImageFormat format) {
            AddFilter(list, WideText(FormatName(format)) + L" (*." + WideText(ExtensionsOf(format).front()) + L")",
                      PatternsOf(format));
        };
        add(kUsualOutput);
        for (const ImageFormat format : ImageFormatsInOrder())
            if (IsWritten(format) && format != kUsualOutput)
                add(format);
        return list;
    }();
    return filters;
}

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
    return AskFile(owner, ReadableFilters().c_str(), "", OFN_FILEMUSTEXIST, false);
}

std::optional<std::string> AskFileToSave(HWND owner, const std::string &current)
{
    return AskFile(owner, WritableFilters().c_str(), current, OFN_OVERWRITEPROMPT, true);
}

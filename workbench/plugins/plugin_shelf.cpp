/*
 * Collects plug-in DLLs from folders on disk and finds them again by name. PluginFolders gives the
 * folders to search; AddFolder then takes one folder, lists its DLLs sorted by name, passes over
 * the files the shelf already holds and opens the others. A plug-in that loads adds one entry to
 * both plugins_ and fullPaths_. Find returns the first match, so the order in which folders are
 * added decides between two files of the same name.
 */
#include "plugins/plugin_shelf.h"

#include "plugins/crash_guard.h"
#include "win32/lower_case.h"
#include "win32/wide_text.h"

#include <algorithm>
#include <cwctype>

namespace {

std::wstring LowerWide(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring FullPath(const std::wstring &path)
{
    // Without a buffer the call gives the size including the closing null, the second call the
    // length without it, so the resize drops the null: for C:\a.dll 9, then 8.
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return path;
    std::wstring full(length, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), length, &full[0], nullptr));
    return full;
}

std::string JoinPath(const std::string &folder, const std::string &name)
{
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + "\\" + name;
}

std::vector<std::string> DllNames(const std::string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(WideText(JoinPath(folder, "*.dll")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.push_back(Utf8Text(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) { return Lower(a) < Lower(b); });
    return names;
}

std::string ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    const size_t slash = folder.find_last_of(L"\\/");
    return Utf8Text(slash == std::wstring::npos ? L"." : folder.substr(0, slash));
}

} // namespace

void PluginShelf::AddFolder(const std::string &folder, std::vector<std::string> &problems)
{
    for (const std::string &name : DllNames(folder)) {
        const std::string path = JoinPath(folder, name);
        const std::wstring full = LowerWide(FullPath(WideText(path)));
        if (Holds(full))
            continue;
        std::string error;
        std::unique_ptr<PluginLibrary> library = PluginLibrary::Open(path, error);
        if (!library) {
            problems.push_back("skipped " + path + ": " + error);
            continue;
        }
        // The module is read here, before the library is moved into the shelf and this pointer is
        // left null.
        GuardProcessExit(library->module());
        fullPaths_.push_back(full);
        plugins_.push_back({path, name.substr(0, name.size() - 4), std::move(library), false});
    }
}

// The pointer aims into plugins_, whose entries may move when AddFolder adds one, so don't keep it
// across that call.
ShelfPlugin *PluginShelf::Find(const std::string &name)
{
    const std::string wanted = Lower(name);
    for (ShelfPlugin &plugin : plugins_) {
        if (Lower(plugin.name) == wanted || Lower(plugin.name + ".dll") == wanted)
            return &plugin;
    }
    return nullptr;
}

bool PluginShelf::Holds(const std::wstring &fullPath) const
{
    return std::find(fullPaths_.begin(), fullPaths_.end(), fullPath) != fullPaths_.end();
}

std::vector<std::string> PluginFolders(const std::string &extraFolder)
{
    std::vector<std::string> folders;
    wchar_t variable[4096] = {};
    const DWORD length = GetEnvironmentVariableW(L"KELPO_PLUGIN_PATH", variable, 4096);
    // Zero means unset or empty; a value too long for the buffer gives the size it needs, more
    // than 4096, and is ignored whole.
    if (length > 0 && length < 4096) {
        const std::string list = Utf8Text(variable);
        size_t begin = 0;
        while (begin <= list.size()) {
            // For "a;;b" the ends are 1, 2 and 4: the empty middle is dropped, and begin reaches
            // 5, past the size, which ends the loop.
            const size_t end = std::min(list.find(';', begin), list.size());
            if (end > begin)
                folders.push_back(list.substr(begin, end - begin));
            begin = end + 1;
        }
    }
    folders.push_back(JoinPath(ProgramFolder(), "plugins"));
    if (!extraFolder.empty())
        folders.push_back(extraFolder);
    return folders;
}

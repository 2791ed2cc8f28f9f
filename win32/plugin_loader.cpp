#include "win32/plugin_loader.h"

#include <vector>

namespace {

using SetDefaultDllDirectoriesProc = BOOL(WINAPI *)(DWORD);

SetDefaultDllDirectoriesProc FindSetDefaultDllDirectories()
{
    // Looked up rather than imported, so the program still starts on a
    // system that lacks it.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return reinterpret_cast<SetDefaultDllDirectoriesProc>(
        reinterpret_cast<void *>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
}

std::wstring FullPath(const std::wstring &path)
{
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::vector<wchar_t> full(needed);
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    return length != 0 && length < needed ? std::wstring(full.data(), length) : path;
}

std::wstring ModulePath(HMODULE module)
{
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return std::wstring();
        if (length < name.size())
            return std::wstring(name.data(), length);
        name.resize(name.size() * 2);
    }
}

// The same file, as far as the names can tell: both made full, compared
// without regard to case as the file system does, and in their long forms
// (the loader may report one where the other was given in 8.3 form).
bool SameFile(const std::wstring &a, const std::wstring &b)
{
    auto longForm = [](const std::wstring &path) {
        const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
        if (needed == 0)
            return path;
        std::vector<wchar_t> name(needed);
        const DWORD length = GetLongPathNameW(path.c_str(), name.data(), needed);
        return length != 0 && length < needed ? std::wstring(name.data(), length) : path;
    };
    const std::wstring left = longForm(FullPath(a));
    const std::wstring right = longForm(FullPath(b));
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

HMODULE LoadFromFullPath(const std::wstring &fullPath)
{
    // The plug-in's own dependencies come from its folder, then the system's.
    if (HasSearchFlags()) {
        HMODULE module = LoadLibraryExW(fullPath.c_str(), nullptr,
                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER)
            return module;
    }
    // An older loader: the altered search starts at the plug-in's folder too,
    // but goes on through the system's folders, the current folder and PATH.
    return LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace

bool HasSearchFlags()
{
    // The flags came with SetDefaultDllDirectories, in the same update.
    static const bool has = FindSetDefaultDllDirectories() != nullptr;
    return has;
}

void RestrictDllSearch()
{
    if (const SetDefaultDllDirectoriesProc restrict = FindSetDefaultDllDirectories())
        restrict(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

PluginModule LoadPluginModule(const std::wstring &path)
{
    PluginModule result;
    result.fullPath = FullPath(path);
    const DWORD attributes = GetFileAttributesW(result.fullPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        result.failure = PluginLoadFailure::NotFound;
        result.windowsError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_FILE_NOT_FOUND;
        return result;
    }
    // No "insert disk" or "missing DLL" dialogs from the system: the caller reports.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadFromFullPath(result.fullPath);
    const DWORD loadError = GetLastError();
    SetErrorMode(oldMode);
    if (module == nullptr) {
        result.failure = PluginLoadFailure::NotLoadable;
        result.windowsError = loadError;
        return result;
    }
    // A loader may hand back a module it already holds under the same name
    // instead of the file asked for; running that would run the wrong code.
    const std::wstring loaded = ModulePath(module);
    if (!SameFile(loaded, result.fullPath)) {
        FreeLibrary(module);
        result.failure = PluginLoadFailure::NamesakeLoaded;
        result.loadedPath = loaded;
        return result;
    }
    result.module = module;
    return result;
}

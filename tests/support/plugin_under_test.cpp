/*
 * Finds the plug-in beside the running program, loads it on first use and gives the tests its
 * exports. The path helpers feed Plugin(), which keeps the one LoadedPlugin in a function static.
 * ExportNamed, ExportAt and FilterById go through Plugin(), so whichever runs first does the
 * loading.
 */
#include "tests/support/plugin_under_test.h"

#include "win32/plugin_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

std::string BuildOutputDir()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    // Keeps the trailing separator, so that a file name can be appended as it is.
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

std::string PluginPath()
{
    return BuildOutputDir() + "kelexample.dll";
}

namespace {

std::wstring WidePath(const std::string &path)
{
    std::wstring wide(path.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    // The length counts the closing null, which is dropped here; 0 means a failed conversion and
    // gives an empty path.
    wide.resize(length > 0 ? length - 1 : 0);
    return wide;
}

template <typename Proc>
Proc LookUp(HMODULE module, const char *name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

} // namespace

LoadedPlugin::LoadedPlugin(HMODULE module)
    : module_(module), getPluginHeader_(LookUp<kelGetPluginHeaderProc>(module, "kelGetPluginHeader")),
      getFilterHeader_(LookUp<kelGetFilterHeaderProc>(module, "kelGetFilterHeader")),
      getFilter_(LookUp<kelGetFilterProc>(module, "kelGetFilter"))
{
}

const LoadedPlugin &Plugin()
{
    static std::unique_ptr<LoadedPlugin> plugin;
    if (!plugin) {
        const PluginModule loaded = LoadPluginModule(WidePath(PluginPath()));
        if (loaded.module != nullptr)
            plugin = std::make_unique<LoadedPlugin>(loaded.module);
        // A missing entry point is as fatal as a failed load, because the accessors call through
        // these pointers unchecked.
        if (!plugin || !plugin->HasEntryPoints()) {
            std::fprintf(stderr, "cannot load the plug-in under test from %s\n", PluginPath().c_str());
            std::abort();
        }
    }
    return *plugin;
}

FARPROC ExportNamed(const char *name)
{
    return GetProcAddress(Plugin().module(), name);
}

FARPROC ExportAt(WORD ordinal)
{
    // An ordinal travels in the low word of the name pointer with the rest zero.
    return GetProcAddress(Plugin().module(), reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}

kelFilterProc FilterById(const char *id)
{
    const LoadedPlugin &plugin = Plugin();
    for (uint32_t i = 0; i < plugin.filterCount(); ++i) {
        if (std::strcmp(plugin.filterHeader(i).id, id) == 0)
            return plugin.filterProc(i);
    }
    ADD_FAILURE() << "the plug-in has no filter " << id;
    // ADD_FAILURE does not stop the test, so the caller goes on with null.
    return nullptr;
}

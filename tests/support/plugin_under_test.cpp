#include "plugin_under_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

std::string BuildOutputDir()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

std::string PluginPath()
{
    return BuildOutputDir() + "kelexample.dll";
}

const PluginLibrary &Plugin()
{
    static std::unique_ptr<PluginLibrary> library;
    if (!library) {
        std::string error;
        library = PluginLibrary::Open(PluginPath(), error);
        if (!library) {
            std::fprintf(stderr, "cannot load the plug-in under test: %s\n", error.c_str());
            std::abort();
        }
    }
    return *library;
}

FARPROC ExportNamed(const char *name)
{
    return GetProcAddress(Plugin().module(), name);
}

FARPROC ExportAt(WORD ordinal)
{
    return GetProcAddress(Plugin().module(), reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}

kelFilterProc FilterById(const char *id)
{
    const PluginLibrary &plugin = Plugin();
    for (uint32_t i = 0; i < plugin.filterCount(); ++i) {
        if (std::strcmp(plugin.filterHeader(i).id, id) == 0)
            return plugin.filterProc(i);
    }
    ADD_FAILURE() << "the plug-in has no filter " << id;
    return nullptr;
}

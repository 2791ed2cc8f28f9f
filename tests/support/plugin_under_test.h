// The built plug-in, loaded once per test program the way a host loads it,
// from beside the test program.
#pragma once

#include "kelpo/kelpo_plugin.h"

#include <cstdint>
#include <string>

// The plug-in as the tests reach it: loaded once, never unloaded, its
// descriptors and procedures read straight through its entry points.
class LoadedPlugin {
public:
    explicit LoadedPlugin(HMODULE module);
    HMODULE module() const { return module_; }
    // False when any of the three entry points is missing.
    bool HasEntryPoints() const { return getPluginHeader_ && getFilterHeader_ && getFilter_; }
    uint32_t filterCount() const { return getPluginHeader_()->filterCount; }
    const kelFilterHeader &filterHeader(uint32_t index) const { return *getFilterHeader_(index); }
    kelFilterProc filterProc(uint32_t index) const { return getFilter_(index); }

private:
    HMODULE module_;
    kelGetPluginHeaderProc getPluginHeader_;
    kelGetFilterHeaderProc getFilterHeader_;
    kelGetFilterProc getFilter_;
};

// The folder that holds the test program, the plug-in and the host.
std::string BuildOutputDir();
std::string PluginPath();

// The loaded plug-in; a test fails (and this aborts the test) if it cannot load.
const LoadedPlugin &Plugin();

// An export of the plug-in, looked up by name or ordinal as a host does it.
FARPROC ExportNamed(const char *name);
FARPROC ExportAt(WORD ordinal);
template <typename Proc>
Proc ExportAs(const char *name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void *>(ExportNamed(name)));
}
inline kelGetPluginHeaderProc GetPluginHeaderExport() { return ExportAs<kelGetPluginHeaderProc>("kelGetPluginHeader"); }
inline kelGetFilterHeaderProc GetFilterHeaderExport() { return ExportAs<kelGetFilterHeaderProc>("kelGetFilterHeader"); }
inline kelGetFilterProc GetFilterExport() { return ExportAs<kelGetFilterProc>("kelGetFilter"); }

// A filter procedure by its id, through kelGetFilter.
kelFilterProc FilterById(const char *id);

// The indexes of the six filters, in the plug-in's own order.
enum FilterIndex : uint32_t { kPaintRed, kPaintColor, kNewPalettedImage, kCustomControls, kRotate90, kBitmapObject };

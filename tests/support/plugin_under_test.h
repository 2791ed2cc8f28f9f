// The built plug-in, loaded once per test program the way a host loads it,
// from beside the test program.
#pragma once

#include "plugin_library.h"

#include <string>

// The folder that holds the test program, the plug-in and the host.
std::string BuildOutputDir();
std::string PluginPath();

// The loaded plug-in; a test fails (and this aborts the test) if it cannot load.
const PluginLibrary &Plugin();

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

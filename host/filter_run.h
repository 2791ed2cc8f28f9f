// One run of one filter over one BMP file, from loading the image to writing
// whatever image the filter leaves in the context.
#pragma once

#include "command_line.h"
#include "plugin_library.h"

// The process exit status: the filter's result (0 or 1), 2 for an error of
// the user's input or of the files, or 4 when the user cancelled the
// parameter dialog and nothing ran.
int RunFilter(const PluginLibrary &library, uint32_t filterIndex, const HostCommand &command);

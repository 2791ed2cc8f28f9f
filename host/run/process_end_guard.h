// Catches a plug-in that ends the process from its filter (ExitProcess,
// TerminateProcess on its own process, the C runtime's exit, _exit and
// abort), which would otherwise end kelhost with the plug-in's status, say
// nothing and write nothing. Its imports of those functions are pointed at
// the host's own, which report "the plug-in tried to end the process" and
// end with status 3; nothing has been written by then, since the output is
// written only once the filter has returned.
#pragma once

#include <windows.h>

// `plugin` is the loaded module whose calls are redirected; the host's own
// calls, and the system's, still reach the real functions.
void CatchProcessEnds(HMODULE plugin);

// The module that holds `code` (a filter procedure); null when none does.
HMODULE ModuleOfCode(const void *code);

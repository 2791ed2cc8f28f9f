// Points entries of a loaded module's import address table at functions of
// the caller's own. Only that module's calls are redirected: the system's
// own callers, and the caller itself, still reach the real functions.
#pragma once

#include <windows.h>

// Redirects `module`'s import of `function` from `dll` (matched without
// regard to case) to `replacement`. False when the module does not import it.
bool RedirectImport(HMODULE module, const char *dll, const char *function, const void *replacement);

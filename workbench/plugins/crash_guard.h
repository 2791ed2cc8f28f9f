// Calls into a plug-in so that a crash in it ends the call, not the
// workbench: an exception that the plug-in does not handle itself comes back
// here as the line "the plug-in crashed: access violation writing 0x00000000
// at some.dll+0x14c0", and the workbench goes on. What the plug-in had made
// or changed by then is left as it was; the caller stops using the plug-in.
//
// The exception reaches the process's last-chance filter, which returns to
// the guarded call with longjmp: destructors of the frames in between (the
// plug-in's, and the workbench's own callbacks it was in) do not run. Calls
// do not nest.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Installs the filter, in front of the one that ends the process with a
// report for crashes outside a guarded call.
void InstallCrashGuard();

// Points the plug-in's own calls of abort, exit, _exit and ExitProcess
// (its runtime calls abort for an exception it lets out) at the guard: in a
// guarded call they end the call as a crash does; outside one they do what
// they would have done.
void GuardProcessExit(HMODULE plugin);

// True when `call` returned; false, with the line in `crash`, when it crashed.
bool CallGuarded(const std::function<void()> &call, std::string &crash);

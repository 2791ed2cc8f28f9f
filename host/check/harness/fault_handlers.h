// Turns what ends a case abnormally into a finding of that case: an
// exception that nobody handles (access violations, with the guards told
// apart; stack overflow; C++ exceptions of other runtimes), abort() or exit()
// called by the plug-in, and a call that does not return in time. Each is
// written as one finding line and the process ends at once with
// kFaultExitCode; the checker then goes on with the next case.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// Not 3, which is what the C runtime's abort() exits with.
constexpr DWORD kFaultExitCode = 70;

// Installs the exception filter and starts the watchdog thread.
void InstallFaultHandlers(DWORD timeoutMs);

// The filter and case that a fault is reported against from now on.
void SetFaultContext(const std::optional<std::string> &filter, const std::string &caseName);

// A note added to a fault's message from now on ("progressProc null, which
// the interface allows"); empty for none.
void SetFaultNote(const std::string &note);

// The watchdog measures each call into the plug-in from Arm to Disarm.
void ArmWatchdog();
void DisarmWatchdog();

// Points the plug-in's imports of abort, exit, _exit and ExitProcess at
// handlers that report who called them.
void InterceptProcessExit(HMODULE plugin);

// Where an address lies, as a reader can look it up: "kelexample.dll+0x14d0",
// or the bare address outside every module. It takes no lock and allocates
// nothing: the watchdog calls it while the plug-in may hold the loader lock
// (a library entry that never returns), and the exception filter on a
// damaged heap.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

void DescribeCodeAddress(uintptr_t address, char *text, size_t room);

// The first return address into `module` on the stack from `stackPointer`
// up, or 0: for a thread stopped inside a system call, where the plug-in
// called from.
uintptr_t FindCallerIn(HMODULE module, uintptr_t stackPointer);

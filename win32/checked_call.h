// Calls a function that must use the standard calling convention and says
// whether it kept to it: the callee has to remove exactly the arguments it
// was given, and give back EBX, ESI and EDI as it found them. A function
// compiled for the C convention leaves its arguments on the stack, one that
// expects other arguments removes too many or too few; either corrupts a
// real host's stack frame, and a lost register its local variables.
//
//   uint32_t args[] = {reinterpret_cast<uint32_t>(&context)};
//   CheckedCall call = CallStdcall(filterProc, args, 1);
//   if (call.stackDelta != 0 || call.clobbered != 0) ... the callee broke the convention
#pragma once

#include <cstdint>

// The callee-saved registers, as bits of CheckedCall::clobbered.
enum SavedRegister : uint32_t { kSavedEbx = 1, kSavedEsi = 2, kSavedEdi = 4 };

struct CheckedCall {
    uint32_t result;     // what the callee returned in EAX
    int32_t stackDelta;  // bytes the stack pointer stood off after the call: 0 when balanced,
                         // -4 * count for a callee that left its arguments behind
    uint32_t clobbered;  // SavedRegister bits of the registers the callee did not give back
};

// Pushes `count` 32-bit arguments (args[0] first in the callee's list), calls
// `function`, and puts the stack pointer and the registers back where they
// were whatever the callee did.
CheckedCall CallStdcall(const void *function, const uint32_t *args, uint32_t count);

// "EBX, ESI" for a mask of SavedRegister bits.
const char *SavedRegisterNames(uint32_t clobbered);

// Calls a function that must use the standard calling convention and says
// whether it kept the stack balanced: the callee has to remove exactly the
// arguments it was given. A function compiled for the C convention leaves
// them on the stack, one that expects other arguments removes too many or
// too few; either would corrupt a real host's stack frame.
//
//   uint32_t args[] = {reinterpret_cast<uint32_t>(&context)};
//   CheckedCall call = CallStdcall(filterProc, args, 1);
//   if (call.stackDelta != 0) ... the callee got the convention wrong
#pragma once

#include <cstdint>

struct CheckedCall {
    uint32_t result;     // what the callee returned in EAX
    int32_t stackDelta;  // bytes the stack pointer stood off after the call: 0 when balanced,
                         // -4 * count for a callee that left its arguments behind
};

// Pushes `count` 32-bit arguments (args[0] first in the callee's list), calls
// `function`, and puts the stack pointer back where it was whatever the callee did.
CheckedCall CallStdcall(const void *function, const uint32_t *args, uint32_t count);

// Calls a function that must use the standard calling convention and says
// whether it kept to it: the callee has to remove exactly the arguments it
// was given, give back EBX, ESI, EDI and EBP as it found them, return with
// the direction flag clear, and leave the x87 control word and the control
// bits of MXCSR (rounding, precision, exception masks) as they were. A
// function compiled for the C convention leaves its arguments on the stack,
// one that expects other arguments removes too many or too few; either
// corrupts a real host's stack frame, a lost register its local variables,
// and a changed flag or control word every copy and sum the host makes next.
//
//   uint32_t args[] = {reinterpret_cast<uint32_t>(&context)};
//   CheckedCall call = CallStdcall(filterProc, args, 1);
//   if (call.stackDelta != 0 || call.clobbered != 0) ... the callee broke the convention
//
// The thunk puts all of it back, so that the checker's own code after the
// call runs on sound state and a broken call is reported against the call.
// It keeps its frame in one static place while the callee runs: calls
// through it are never nested and are made from one thread.
#pragma once

#include <cstdint>
#include <string>

// What the callee must give back, as bits of CheckedCall::clobbered.
enum SavedRegister : uint32_t {
    kSavedEbx = 1,
    kSavedEsi = 2,
    kSavedEdi = 4,
    kSavedEbp = 8,
    kDirectionFlag = 16, // set on return
    kX87Control = 32,    // the x87 control word changed
    kMxcsrControl = 64,  // MXCSR's control bits changed
};

struct CheckedCall {
    uint32_t result;    // what the callee returned in EAX
    int32_t stackDelta; // bytes the stack pointer stood off after the call: 0 when balanced,
                        // -4 * count for a callee that left its arguments behind
    uint32_t clobbered; // SavedRegister bits of what the callee did not give back
};

// Pushes `count` 32-bit arguments (args[0] first in the callee's list), calls
// `function`, and puts the stack pointer, the registers, the direction flag
// and both control words back where they were whatever the callee did.
CheckedCall CallStdcall(const void *function, const uint32_t *args, uint32_t count);

// "EBX, the direction flag" for a mask of SavedRegister bits; "none" for 0.
std::string SavedRegisterNames(uint32_t clobbered);

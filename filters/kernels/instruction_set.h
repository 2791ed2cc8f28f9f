// Which vector instructions a kernel may use beyond SSE2, the baseline that
// every build of the plug-in assumes. A kernel that has a faster form for
// later instructions takes an InstructionSet, so that each form can be run
// (and tested) on a processor that has them all.
#pragma once

enum class InstructionSet {
    Sse2,  // the baseline
    Ssse3, // adds the byte shuffle (PSHUFB)
};

// The best set this processor runs, asked of the system once. A system too
// old to know the later sets answers that it lacks them: SSE2 then.
InstructionSet BestInstructionSet();

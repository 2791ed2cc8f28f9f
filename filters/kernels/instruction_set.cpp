/*
 * Asks the system about SSSE3 on the first call, then reuses the stored answer.
 */
#include "kernels/instruction_set.h"

#include <windows.h>

InstructionSet BestInstructionSet()
{
    static const InstructionSet best =
        IsProcessorFeaturePresent(PF_SSSE3_INSTRUCTIONS_AVAILABLE) ? InstructionSet::Ssse3 : InstructionSet::Sse2;
    return best;
}

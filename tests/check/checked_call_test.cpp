// The thunk through which the checker calls a plug-in: it must tell a
// callee that removes its arguments from one that leaves them, or removes
// the wrong number, see a callee-saved register, the direction flag or a
// control word the callee did not give back (and not MXCSR's flags, which
// arithmetic sets), and always give the callee's result back.
#include "win32/checked_call.h"

#include <gtest/gtest.h>

namespace {

int32_t __stdcall AddStandard(int32_t a, int32_t b)
{
    return a + b;
}

int32_t __cdecl AddC(int32_t a, int32_t b)
{
    return a + b;
}

// Declared with one argument fewer than it is called with.
int32_t __stdcall TakesOne(int32_t a)
{
    return a;
}

#ifndef _MSC_VER
// Answers its first argument and zeroes ESI, which it should have kept.
// Only assembly can break that rule on purpose.
extern "C" int32_t __stdcall LosesEsi(int32_t a, int32_t b);
asm(".text\n"
    ".globl _LosesEsi@8\n"
    "_LosesEsi@8:\n"
    "    movl 4(%esp), %eax\n"
    "    xorl %esi, %esi\n"
    "    ret $8\n");

// Each breaks one more rule of the convention and answers its first argument.
extern "C" int32_t __stdcall LosesEbp(int32_t a, int32_t b);
extern "C" int32_t __stdcall LeavesDirectionSet(int32_t a, int32_t b);
extern "C" int32_t __stdcall ChangesX87Control(int32_t a, int32_t b);
extern "C" int32_t __stdcall ChangesMxcsrRounding(int32_t a, int32_t b);
extern "C" int32_t __stdcall SetsMxcsrFlagsOnly(int32_t a, int32_t b);
asm(".text\n"
    "_LosesEbp@8:\n"
    "    movl 4(%esp), %eax\n"
    "    xorl %ebp, %ebp\n"
    "    ret $8\n"
    "_LeavesDirectionSet@8:\n"
    "    movl 4(%esp), %eax\n"
    "    std\n"
    "    ret $8\n"
    "_ChangesX87Control@8:\n"
    "    movl 4(%esp), %eax\n"
    "    pushl $0x027F\n" // precision 53 bits in place of 64
    "    fldcw (%esp)\n"
    "    addl $4, %esp\n"
    "    ret $8\n"
    "_ChangesMxcsrRounding@8:\n"
    "    movl 4(%esp), %eax\n"
    "    subl $4, %esp\n"
    "    stmxcsr (%esp)\n"
    "    orl $0x6000, (%esp)\n" // round toward zero
    "    ldmxcsr (%esp)\n"
    "    addl $4, %esp\n"
    "    ret $8\n"
    "_SetsMxcsrFlagsOnly@8:\n"
    "    movl 4(%esp), %eax\n"
    "    subl $4, %esp\n"
    "    stmxcsr (%esp)\n"
    "    orl $0x3F, (%esp)\n" // every exception flag, as arithmetic leaves them
    "    ldmxcsr (%esp)\n"
    "    andl $0xFFFFFFC0, (%esp)\n"
    "    addl $4, %esp\n"
    "    ret $8\n");
#endif

struct ThunkCase {
    const char *name;
    const void *function;
    int32_t result;
    int32_t stackDelta;
    uint32_t clobbered;
};

TEST(CheckedCall, MeasuresTheStackAndTheRegistersTheCalleeLeft)
{
    const ThunkCase cases[] = {
        {"standard convention", reinterpret_cast<const void *>(AddStandard), 7, 0, 0},
        {"C convention", reinterpret_cast<const void *>(AddC), 7, -8, 0},
        {"one argument too few removed", reinterpret_cast<const void *>(TakesOne), 3, -4, 0},
#ifndef _MSC_VER
        {"ESI not given back", reinterpret_cast<const void *>(LosesEsi), 3, 0, kSavedEsi},
        {"EBP not given back", reinterpret_cast<const void *>(LosesEbp), 3, 0, kSavedEbp},
        {"direction flag left set", reinterpret_cast<const void *>(LeavesDirectionSet), 3, 0, kDirectionFlag},
        {"x87 precision changed", reinterpret_cast<const void *>(ChangesX87Control), 3, 0, kX87Control},
        {"MXCSR rounding changed", reinterpret_cast<const void *>(ChangesMxcsrRounding), 3, 0, kMxcsrControl},
        {"MXCSR flags set only", reinterpret_cast<const void *>(SetsMxcsrFlagsOnly), 3, 0, 0},
#endif
    };
    const uint32_t args[] = {3, 4};
    for (const ThunkCase &test : cases) {
        SCOPED_TRACE(test.name);
        const CheckedCall call = CallStdcall(test.function, args, 2);
        EXPECT_EQ(static_cast<int32_t>(call.result), test.result);
        EXPECT_EQ(call.stackDelta, test.stackDelta);
        EXPECT_EQ(SavedRegisterNames(call.clobbered), SavedRegisterNames(test.clobbered));
    }
}

} // namespace

// The thunk through which the checker calls a plug-in: it must tell a
// callee that removes its arguments from one that leaves them, or removes
// the wrong number, see a callee-saved register the callee did not give
// back, and always give the callee's result back.
#include "checked_call.h"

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
#endif
    };
    const uint32_t args[] = {3, 4};
    for (const ThunkCase &test : cases) {
        SCOPED_TRACE(test.name);
        const CheckedCall call = CallStdcall(test.function, args, 2);
        EXPECT_EQ(static_cast<int32_t>(call.result), test.result);
        EXPECT_EQ(call.stackDelta, test.stackDelta);
        EXPECT_STREQ(SavedRegisterNames(call.clobbered), SavedRegisterNames(test.clobbered));
    }
}

} // namespace

// The thunk through which the checker calls a plug-in: it must tell a
// callee that removes its arguments from one that leaves them, or removes
// the wrong number, and always give the callee's result back.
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

struct ThunkCase {
    const char *name;
    const void *function;
    int32_t result;
    int32_t stackDelta;
};

TEST(CheckedCall, MeasuresHowFarTheCalleeLeftTheStack)
{
    const ThunkCase cases[] = {
        {"standard convention", reinterpret_cast<const void *>(AddStandard), 7, 0},
        {"C convention", reinterpret_cast<const void *>(AddC), 7, -8},
        {"one argument too few removed", reinterpret_cast<const void *>(TakesOne), 3, -4},
    };
    const uint32_t args[] = {3, 4};
    for (const ThunkCase &test : cases) {
        SCOPED_TRACE(test.name);
        const CheckedCall call = CallStdcall(test.function, args, 2);
        EXPECT_EQ(static_cast<int32_t>(call.result), test.result);
        EXPECT_EQ(call.stackDelta, test.stackDelta);
    }
}

} // namespace

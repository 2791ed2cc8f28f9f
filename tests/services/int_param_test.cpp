// Reading one integer parameter out of the context's block. The descriptor
// array ends at an inaccessible page, so a descriptor read past the block's
// count crashes the test program.
#include "kelpo/int_param.h"
#include "tests/support/guarded_array.h"

#include <gtest/gtest.h>

namespace {

// No row expects 255 from a successful read, so finding it afterwards means nothing was written.
constexpr int32_t kCallerDefault = 255;

// Passing 0 as the count makes a descriptor empty while its type and value stay good.
kelParam IntParam(int32_t value, uint32_t count = 1)
{
    return {1000, KEL_PARAM_TYPE_INT32, count, "Color Value:", value, 0, 255};
}

// Only the type differs from a good descriptor, so a refusal can come from the type alone.
kelParam ParamOfType(int32_t type, int32_t value)
{
    kelParam param = IntParam(value);
    param.type = type;
    return param;
}

struct ParamCase {
    const char *name;
    bool hasContext;
    bool hasBlock;
    // Goes into the block as given, not taken from the size of params, so a row can claim 0 with
    // one descriptor present or 1 with none.
    uint32_t blockCount;
    bool hasParams;
    std::vector<kelParam> params;
    // With 0xFFFFFFFF, a bound check written as position + 1 <= count would wrap to 0 and wrongly
    // pass.
    uint32_t position;
    bool expectedAnswer;
    // Rows that fail expect kCallerDefault here, which checks that the caller's variable was not
    // written.
    int32_t expectedValue;
};

TEST(IntParam, AnswersTheValueOnlyWhenEveryTestHolds)
{
    // The last three rows put a good and a bad descriptor side by side. Testing one position but
    // reading another would then give a wrong answer: with an empty 10 before a good 20, position
    // 0 must fail and position 1 must give 20.
    const ParamCase cases[] = {
        {"null context", false, false, 0, false, {}, 0, false, kCallerDefault},
        {"null paramBlock", true, false, 0, false, {}, 0, false, kCallerDefault},
        {"block count 0", true, true, 0, true, {IntParam(7)}, 0, false, kCallerDefault},
        {"position equal to count", true, true, 1, true, {IntParam(7)}, 1, false, kCallerDefault},
        {"position beyond count is not read", true, true, 1, true, {IntParam(7)}, 5, false, kCallerDefault},
        {"position with all bits set", true, true, 1, true, {IntParam(7)}, 0xFFFFFFFFu, false, kCallerDefault},
        {"params null with count 1", true, true, 1, false, {}, 0, false, kCallerDefault},
        {"descriptor count 0 with type 4", true, true, 1, true, {IntParam(7, 0)}, 0, false, kCallerDefault},
        {"descriptor of type 2", true, true, 1, true, {ParamOfType(2, 7)}, 0, false, kCallerDefault},
        {"descriptor of type 0 (4 bytes wide too)", true, true, 1, true, {ParamOfType(0, 7)}, 0, false,
         kCallerDefault},
        {"position count - 1 is read", true, true, 3, true, {IntParam(1), IntParam(2), IntParam(3)}, 2, true, 3},
        {"first of two", true, true, 2, true, {IntParam(10), IntParam(20)}, 0, true, 10},
        {"second of two", true, true, 2, true, {IntParam(10), IntParam(20)}, 1, true, 20},
        {"a descriptor count above 1", true, true, 1, true, {IntParam(9, 4)}, 0, true, 9},
        {"all 32 bits copied", true, true, 1, true, {IntParam(INT32_MIN + 1)}, 0, true, INT32_MIN + 1},
        {"value 0", true, true, 1, true, {IntParam(0)}, 0, true, 0},
        {"the tested descriptor is the one read: bad type at position",
         true, true, 2, true, {IntParam(10), ParamOfType(2, 20)}, 1, false, kCallerDefault},
        {"the tested descriptor is the one read: empty at position",
         true, true, 2, true, {IntParam(10, 0), IntParam(20)}, 0, false, kCallerDefault},
        {"the tested descriptor is the one read: good at position",
         true, true, 2, true, {IntParam(10, 0), IntParam(20)}, 1, true, 20},
    };
    for (const ParamCase &test : cases) {
        SCOPED_TRACE(test.name);
        // Declared inside the loop and before the block, because the block holds only a pointer to
        // this array, which has to live through the call.
        const GuardedArray<kelParam> params(test.params);
        kelParamBlock block = {1, test.blockCount, test.hasParams ? params.data() : nullptr, nullptr, nullptr, 0};
        kelFilterContext context = {};
        context.size = sizeof(context);
        context.paramBlock = test.hasBlock ? &block : nullptr;

        // Set afresh for each row, so a value read by an earlier row cannot pass for this one's.
        int32_t value = kCallerDefault;
        EXPECT_EQ(GetIntParam(test.hasContext ? &context : nullptr, test.position, value), test.expectedAnswer);
        EXPECT_EQ(value, test.expectedValue);
    }
}

// A failing call leaves any caller's value alone, not just 255.
TEST(IntParam, FailureLeavesTheCallersValueUntouched)
{
    // The descriptor holds 7, which is none of the seeds, so a value copied out before the type is
    // refused would show.
    const GuardedArray<kelParam> params({ParamOfType(2, 7)});
    const kelParamBlock block = {1, 1, params.data(), nullptr, nullptr, 0};
    kelFilterContext context = {};
    context.paramBlock = &block;
    // One seed would not be enough: a failing call that cleared the value would go unnoticed with
    // 0, but not with -1 or 0x12345678.
    for (int32_t seed : {-1, 0, 0x12345678}) {
        int32_t value = seed;
        EXPECT_FALSE(GetIntParam(&context, 0, value));
        EXPECT_EQ(value, seed);
    }
}

} // namespace

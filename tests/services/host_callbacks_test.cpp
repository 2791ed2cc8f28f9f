// The wrappers through which filters reach the host: they pass calls and
// answers through unchanged, and a missing context or callback is no error.
#include "kernels/host_callbacks.h"
#include "tests/support/callback_recorder.h"
#include "tests/support/context_builder.h"

#include <gtest/gtest.h>

namespace {

// The calls run in both states that have nowhere to go: no context at all, and a context built
// without callbacks.
TEST(HostCallbacks, NullContextOrCallbacksDoNothingAndAnswerZero)
{
    CallbackRecorder recorder;
    // An answer of 1 differs from the 0 expected below, so that 0 cannot have come from the
    // recorder.
    recorder.AnswerCancel(1);
    ContextBuilder withoutCallbacks;

    ReportProgress(nullptr, 0, 1, "x");
    EXPECT_EQ(IsCancelRequested(nullptr), 0);
    ReportProgress(withoutCallbacks.get(), 0, 1, "x");
    EXPECT_EQ(IsCancelRequested(withoutCallbacks.get()), 0);
    EXPECT_TRUE(recorder.events().empty()) << recorder.Sequence();
}

TEST(HostCallbacks, PassCallsAndAnswersThroughUnchanged)
{
    // 2 and -1 would come back changed if the wrapper reduced the answer to 0 or 1.
    for (int32_t answer : {0, 1, 2, -1}) {
        SCOPED_TRACE(answer);
        CallbackRecorder recorder;
        recorder.AnswerCancel(answer);
        ContextBuilder builder;
        builder.Callbacks();

        // A count of 7 out of -3 shows that the numbers are neither checked nor clamped.
        ReportProgress(builder.get(), 7, -3, "some text");
        EXPECT_EQ(IsCancelRequested(builder.get()), answer);
        EXPECT_EQ(recorder.Sequence(), "P7/-3:some text C");
    }
}

TEST(HostCallbacks, StopRulesReadEachAnswerOnce)
{
    const struct {
        int32_t answer;
        // Exactly 1 stops under this rule, so 2 and -1 let the work go on.
        bool onOne;
        bool onNonzero;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {-1, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        CallbackRecorder recorder;
        recorder.AnswerCancel(c.answer);
        ContextBuilder builder;
        builder.Callbacks();
        EXPECT_EQ(ShouldStop(builder.get(), StopRule::OnOne), c.onOne);
        EXPECT_EQ(ShouldStop(builder.get(), StopRule::OnNonzero), c.onNonzero);
        // Two ShouldStop calls, one per rule, make two reads.
        EXPECT_EQ(recorder.cancelCount(), 2);
    }
    EXPECT_FALSE(ShouldStop(nullptr, StopRule::OnNonzero));
}

} // namespace

// The boundary that every filter procedure goes through, tried with jobs of
// the test's own: what reaches the job, and what the host gets back.
#include "kelpo/filter_entry.h"
#include "tests/support/context_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Tells a refusal from a job that ran and failed, as the host gets KEL_RESULT_FAILED for both. It
// is set back to 0 before each case.
int g_jobRuns = 0;

int32_t CountingJob(kelFilterContext &)
{
    ++g_jobRuns;
    return KEL_RESULT_DONE;
}

int32_t ThrowingJob(kelFilterContext &)
{
    ++g_jobRuns;
    throw std::runtime_error("from the job");
}

int32_t ThrowingAnythingJob(kelFilterContext &)
{
    ++g_jobRuns;
    // An int is not a std::exception, so a handler for standard errors alone would let it through
    // to the host.
    throw 42;
}

TEST(FilterEntry, RefusesWhatTheJobMustNotSee)
{
    // Not a real bitmap. The jobs here never use the image, so it only has to be non-null.
    const HBITMAP someImage = reinterpret_cast<HBITMAP>(0x1234);
    const struct {
        const char *name;
        kelFilterProc procedure;
        bool nullContext;
        // 124 is the smallest size accepted, and larger ones pass too. 0xFFFFFFFF shows that the
        // comparison is unsigned: as a signed number it would be -1 and be refused.
        uint32_t size;
        HBITMAP image;
        int32_t result;
        // Runs expected of the job: 0 where the boundary refuses, 1 where the job was entered,
        // even if it then threw.
        int runs;
    } cases[] = {
        {"null context", FilterEntry<CountingJob>, true, 124, someImage, KEL_RESULT_FAILED, 0},
        {"size 0", FilterEntry<CountingJob>, false, 0, someImage, KEL_RESULT_FAILED, 0},
        {"size 123", FilterEntry<CountingJob>, false, 123, someImage, KEL_RESULT_FAILED, 0},
        {"size 124", FilterEntry<CountingJob>, false, 124, someImage, KEL_RESULT_DONE, 1},
        {"size 0xFFFFFFFF", FilterEntry<CountingJob>, false, 0xFFFFFFFFu, someImage, KEL_RESULT_DONE, 1},
        {"null image, any image", FilterEntry<CountingJob>, false, 124, nullptr, KEL_RESULT_DONE, 1},
        {"null image, image required", FilterEntry<CountingJob, ImageRule::Required>, false, 124, nullptr,
         KEL_RESULT_FAILED, 0},
        {"image, image required", FilterEntry<CountingJob, ImageRule::Required>, false, 124, someImage,
         KEL_RESULT_DONE, 1},
        {"short context, image required", FilterEntry<CountingJob, ImageRule::Required>, false, 123, someImage,
         KEL_RESULT_FAILED, 0},
        {"job throws a standard error", FilterEntry<ThrowingJob>, false, 124, someImage, KEL_RESULT_FAILED, 1},
        {"job throws anything", FilterEntry<ThrowingAnythingJob>, false, 124, someImage, KEL_RESULT_FAILED, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ContextBuilder builder;
        builder.Size(c.size).Image(c.image);
        g_jobRuns = 0;
        EXPECT_EQ(c.procedure(c.nullContext ? nullptr : builder.get()), c.result);
        EXPECT_EQ(g_jobRuns, c.runs);
    }
}

} // namespace

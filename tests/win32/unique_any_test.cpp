// The one owner of system resources: each resource it owns is closed
// exactly once, whichever way its owner lets go of it, and never when it
// was handed on.
#include "win32/kernel_handle.h"
#include "win32/unique_any.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> g_closed;

void RecordClose(int value)
{
    g_closed.push_back(value);
}

// -1 is "nothing", as INVALID_HANDLE_VALUE is for some calls.
using Owner = UniqueAny<int, RecordClose, EmptyValue<int, -1>>;

class UniqueAnyTest : public testing::Test {
protected:
    void SetUp() override { g_closed.clear(); }
};

TEST_F(UniqueAnyTest, ClosesOnceWhenItsOwnerGoes)
{
    {
        Owner owner(7);
        EXPECT_TRUE(owner);
        EXPECT_EQ(owner.get(), 7);
    }
    EXPECT_EQ(g_closed, std::vector<int>{7});
}

TEST_F(UniqueAnyTest, ClosesWhatItHeldOnReset)
{
    Owner owner(1);
    owner.reset(2);
    EXPECT_EQ(g_closed, std::vector<int>{1});
    owner.reset();
    EXPECT_FALSE(owner);
    EXPECT_EQ(g_closed, (std::vector<int>{1, 2}));
}

TEST_F(UniqueAnyTest, MovingHandsTheResourceOverAndAssigningClosesTheOld)
{
    Owner first(1);
    Owner second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), 1);
    EXPECT_TRUE(g_closed.empty());

    Owner third(3);
    third = std::move(second);
    EXPECT_EQ(g_closed, std::vector<int>{3});
    EXPECT_EQ(third.get(), 1);
}

TEST_F(UniqueAnyTest, ReleaseHandsItOnUnclosed)
{
    {
        Owner owner(5);
        EXPECT_EQ(owner.release(), 5);
        EXPECT_FALSE(owner);
        EXPECT_EQ(owner.get(), -1);
    }
    EXPECT_TRUE(g_closed.empty());
}

TEST_F(UniqueAnyTest, PutClosesWhatWasHeldAndTakesTheOutParameter)
{
    Owner owner(1);
    int *out = owner.put();
    EXPECT_EQ(g_closed, std::vector<int>{1});
    *out = 9;
    EXPECT_EQ(owner.get(), 9);
}

TEST_F(UniqueAnyTest, NothingIsNeverClosed)
{
    {
        Owner empty;
        EXPECT_FALSE(empty);
        Owner none(-1);
        none.reset();
    }
    EXPECT_TRUE(g_closed.empty());
}

// A real handle: closed by its owner, after which the system no longer knows it.
TEST(KernelHandle, ClosesTheHandleAndTakesEitherFailureValueForNone)
{
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        KernelHandle event(raw);
        DWORD flags = 0;
        EXPECT_TRUE(GetHandleInformation(event.get(), &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(raw, &flags));
    EXPECT_FALSE(KernelHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(KernelHandle(nullptr));
}

} // namespace

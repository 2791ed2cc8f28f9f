// The entry points as a host finds them: by name and by ordinal, the same.
#include "plugin_under_test.h"

#include <gtest/gtest.h>

namespace {

TEST(Exports, NamesAndOrdinalsNameTheSameEntryPoints)
{
    const struct {
        const char *name;
        WORD ordinal;
    } entries[] = {{"kelGetPluginHeader", 1}, {"kelGetFilterHeader", 2}, {"kelGetFilter", 3}};
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.name);
        FARPROC byName = ExportNamed(entry.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName, ExportAt(entry.ordinal));
    }
    EXPECT_EQ(ExportAt(4), nullptr);
}

TEST(Exports, DecoratedNamesAreNotExported)
{
    EXPECT_EQ(ExportNamed("_kelGetPluginHeader@0"), nullptr);
    EXPECT_EQ(ExportNamed("kelGetFilterHeader@4"), nullptr);
}

// A __stdcall callee removes its own arguments: calling through a pointer
// with the wrong convention would leave the stack unbalanced, which the
// compiler-generated frame of this test would not survive repeatedly.
TEST(Exports, EntryPointsCanBeCalledRepeatedlyWithTheStandardConvention)
{
    kelGetFilterHeaderProc getFilterHeader = GetFilterHeaderExport();
    ASSERT_NE(getFilterHeader, nullptr);
    volatile int guard = 0x1234;
    for (uint32_t i = 0; i < 1000; ++i)
        getFilterHeader(i % 8);
    EXPECT_EQ(guard, 0x1234);
}

} // namespace

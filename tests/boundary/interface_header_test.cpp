// The value-size table that the interface carries, as C and as C++ see it.
// (The record layouts need no test here: the header's own assertions stop a
// build, in C or C++, that lays a record out differently.)
#include "kelpo/kelpo_plugin.h"
#include "tests/boundary/interface_in_c.h"

#include <gtest/gtest.h>

namespace {

TEST(InterfaceHeader, ValueSizeTableIsTheSameInCAndCpp)
{
    const uint32_t expected[] = {4, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    ASSERT_EQ(std::size(expected), size_t(KEL_TYPE_CODE_COUNT));
    for (int32_t code = 0; code < KEL_TYPE_CODE_COUNT; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(TypeSizeInC(code), expected[code]);
        EXPECT_EQ(g_typeSizes[code], expected[code]);
    }
}

} // namespace

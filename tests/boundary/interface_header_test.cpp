// A host written in C includes the same header and must see the same records.
#include "interface_in_c.h"
#include "kelpo_plugin.h"

#include <gtest/gtest.h>

namespace {

TEST(InterfaceHeader, CSeesTheSameRecordSizesAndOffsets)
{
    const uint32_t sizes[] = {24, 28, 24, 28, 124, 8, 16};
    for (int record = 0; record < 7; ++record) {
        SCOPED_TRACE(record);
        EXPECT_EQ(InterfaceSizeInC(record), sizes[record]);
    }
    EXPECT_EQ(ContextOffsetInC(0), offsetof(kelFilterContext, image));
    EXPECT_EQ(ContextOffsetInC(1), 24u);
    EXPECT_EQ(ContextOffsetInC(2), 52u);
    EXPECT_EQ(ContextOffsetInC(3), 60u);
    EXPECT_EQ(ContextOffsetInC(4), 68u);
}

} // namespace

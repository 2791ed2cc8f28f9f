// The plug-in's self-description: its header, and each of the example's
// descriptors with its parameter block, in one table by index. A filter
// added after them needs no row here: every descriptor, listed or not, is
// held to the rules the interface sets for all of them.
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(PluginHeader, IsOneConstantRecord)
{
    kelGetPluginHeaderProc getHeader = GetPluginHeaderExport();
    const kelPluginHeader *header = getHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header, getHeader());
    EXPECT_EQ(header->size, 24u);
    EXPECT_EQ(header->info1, 5);
    EXPECT_EQ(header->info2, 0);
    EXPECT_EQ(header->info3, 1);
    EXPECT_STREQ(header->name, "KELPO Filter Example (GRANITE)");
}

// A parameter block as its filter hands it out; `label` null with
// `hasParams` means a parameter without a label.
struct BlockCase {
    int32_t info;
    uint32_t count;
    bool hasParams;
    bool hasHooks;
    // The one parameter's record, when hasParams.
    int32_t id;
    const char *label;
    int32_t value, minimum, maximum;
};

struct DescriptorCase {
    const char *id;
    const char *name;
    int32_t tag;
    const BlockCase *block; // null: no parameter block
};

constexpr BlockCase kColorBlock = {1, 1, true, false, 1000, "Color Value:", 255, 0, 255};
// A count of 1 without descriptors, as hosts have always received it.
constexpr BlockCase kControlsBlock = {1, 1, false, true, 0, nullptr, 0, 0, 0};

const DescriptorCase kDescriptors[] = {
    {"EXMPL_RAINT_RED", "24bpp Image - Paint in red", 0, nullptr},
    {"EXMPL_RAINT_COLOR", "Gray Image - Paint in Color", 888, &kColorBlock},
    {"EXMPL_NEW_PAL_IMG", "8bpp - New paletted image", 0, nullptr},
    {"EXMPL_CREATE_CNTRL", "Create custom controls", 0, &kControlsBlock},
    {"EXMPL_ROT_90_DEG", "Rotate image by 90 degrees", 0, nullptr},
    {"EXMPL_VCL_TBITMAP", "VCL TBitmap Example", 0, nullptr},
};

void ExpectBlock(const kelParamBlock *block, const BlockCase &expected)
{
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->info, expected.info);
    EXPECT_EQ(block->count, expected.count);
    EXPECT_EQ(block->dialogOpenProc != nullptr, expected.hasHooks);
    EXPECT_EQ(block->dialogCloseProc != nullptr, expected.hasHooks);
    EXPECT_EQ(block->spare, 0);
    ASSERT_EQ(block->params != nullptr, expected.hasParams);
    if (!expected.hasParams)
        return;
    const kelParam &param = block->params[0];
    EXPECT_EQ(param.id, expected.id);
    EXPECT_EQ(param.type, KEL_PARAM_TYPE_INT32);
    EXPECT_EQ(param.count, 1u);
    EXPECT_STREQ(param.label, expected.label);
    EXPECT_EQ(param.value, expected.value);
    EXPECT_EQ(param.minimum, expected.minimum);
    EXPECT_EQ(param.maximum, expected.maximum);
    EXPECT_EQ(g_typeSizes[param.type], 4u);
}

TEST(FilterDescriptors, TheExamplesHoldTheTableValuesInIndexOrder)
{
    kelGetFilterHeaderProc getFilterHeader = GetFilterHeaderExport();
    ASSERT_GE(GetPluginHeaderExport()()->filterCount, std::size(kDescriptors));
    for (uint32_t i = 0; i < std::size(kDescriptors); ++i) {
        const DescriptorCase &expected = kDescriptors[i];
        SCOPED_TRACE(expected.id);
        const kelFilterHeader *header = getFilterHeader(i);
        ASSERT_NE(header, nullptr);
        EXPECT_STREQ(header->id, expected.id);
        EXPECT_STREQ(header->name, expected.name);
        EXPECT_EQ(header->tag, expected.tag);
        if (expected.block == nullptr)
            EXPECT_EQ(header->paramBlock, nullptr);
        else
            ExpectBlock(header->paramBlock, *expected.block);
    }
}

TEST(FilterDescriptors, EveryDescriptorIsConstantAndAgreesWithKelGetFilter)
{
    kelGetFilterHeaderProc getFilterHeader = GetFilterHeaderExport();
    kelGetFilterProc getFilter = GetFilterExport();
    const kelFilterHeader *first = getFilterHeader(0);
    ASSERT_NE(first, nullptr);
    for (uint32_t i = 0; i < Plugin().filterCount(); ++i) {
        const kelFilterHeader *header = getFilterHeader(i);
        ASSERT_NE(header, nullptr) << "index " << i;
        SCOPED_TRACE(header->id);
        EXPECT_EQ(header, getFilterHeader(i));
        EXPECT_EQ(header->size, 28u);
        ASSERT_NE(header->filterProc, nullptr);
        EXPECT_EQ(header->filterProc, getFilter(i));
        EXPECT_NE(header->aboutProc, nullptr);
        EXPECT_EQ(header->aboutProc, first->aboutProc);
    }
}

TEST(FilterDescriptors, IndexesOutsideTheTableGiveNull)
{
    const uint32_t count = Plugin().filterCount();
    for (uint32_t index : {count, count + 1, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetFilterHeaderExport()(index), nullptr);
        EXPECT_EQ(GetFilterExport()(index), nullptr);
    }
}

} // namespace

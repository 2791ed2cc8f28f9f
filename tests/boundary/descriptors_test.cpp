// The plug-in's self-description: header, descriptors and parameter blocks.
#include "plugin_under_test.h"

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
    EXPECT_EQ(header->filterCount, 6u) << "the plug-in's table holds six filters";
    EXPECT_STREQ(header->name, "KELPO Filter Example (GRANITE)");
}

struct DescriptorCase {
    const char *id;
    const char *name;
    int32_t tag;
    bool hasParamBlock;
};

const DescriptorCase kDescriptors[] = {
    {"EXMPL_RAINT_RED", "24bpp Image - Paint in red", 0, false},
    {"EXMPL_RAINT_COLOR", "Gray Image - Paint in Color", 888, true},
    {"EXMPL_NEW_PAL_IMG", "8bpp - New paletted image", 0, false},
    {"EXMPL_CREATE_CNTRL", "Create custom controls", 0, true},
    {"EXMPL_ROT_90_DEG", "Rotate image by 90 degrees", 0, false},
    {"EXMPL_VCL_TBITMAP", "VCL TBitmap Example", 0, false},
};

TEST(FilterDescriptors, HoldTheTableValuesInIndexOrder)
{
    kelGetFilterHeaderProc getFilterHeader = GetFilterHeaderExport();
    kelGetFilterProc getFilter = GetFilterExport();
    const kelFilterHeader *first = getFilterHeader(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(GetPluginHeaderExport()()->filterCount, std::size(kDescriptors));
    for (uint32_t i = 0; i < std::size(kDescriptors); ++i) {
        const DescriptorCase &expected = kDescriptors[i];
        SCOPED_TRACE(expected.id);
        const kelFilterHeader *header = getFilterHeader(i);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header, getFilterHeader(i));
        EXPECT_EQ(header->size, 28u);
        EXPECT_STREQ(header->id, expected.id);
        EXPECT_STREQ(header->name, expected.name);
        EXPECT_EQ(header->tag, expected.tag);
        EXPECT_EQ(header->paramBlock != nullptr, expected.hasParamBlock);
        ASSERT_NE(header->filterProc, nullptr);
        EXPECT_EQ(header->filterProc, getFilter(i));
        EXPECT_NE(header->aboutProc, nullptr);
        EXPECT_EQ(header->aboutProc, first->aboutProc);
    }
}

TEST(FilterDescriptors, IndexesOutsideTheTableGiveNull)
{
    for (uint32_t index : {6u, 7u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetFilterHeaderExport()(index), nullptr);
        EXPECT_EQ(GetFilterExport()(index), nullptr);
    }
}

TEST(ParamBlocks, PaintColorHasOneIntegerParameterAndNoHooks)
{
    const kelParamBlock *block = Plugin().filterHeader(kPaintColor).paramBlock;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->info, 1);
    EXPECT_EQ(block->count, 1u);
    EXPECT_EQ(block->dialogOpenProc, nullptr);
    EXPECT_EQ(block->dialogCloseProc, nullptr);
    EXPECT_EQ(block->spare, 0);
    ASSERT_NE(block->params, nullptr);
    const kelParam &param = block->params[0];
    EXPECT_EQ(param.id, 1000);
    EXPECT_EQ(param.type, 4);
    EXPECT_EQ(param.count, 1u);
    EXPECT_STREQ(param.label, "Color Value:");
    EXPECT_EQ(param.value, 255);
    EXPECT_EQ(param.minimum, 0);
    EXPECT_EQ(param.maximum, 255);
    EXPECT_EQ(g_typeSizes[param.type], 4u);
}

TEST(ParamBlocks, CustomControlsHasHooksAndACountWithoutDescriptors)
{
    const kelParamBlock *block = Plugin().filterHeader(kCustomControls).paramBlock;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->info, 1);
    EXPECT_EQ(block->count, 1u);
    EXPECT_EQ(block->params, nullptr);
    EXPECT_NE(block->dialogOpenProc, nullptr);
    EXPECT_NE(block->dialogCloseProc, nullptr);
    EXPECT_EQ(block->spare, 0);
}

} // namespace

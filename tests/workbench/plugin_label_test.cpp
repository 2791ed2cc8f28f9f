// The menus' names for a plug-in: its name, its file apart from it.
#include "window/plugin_label.h"

#include <gtest/gtest.h>

namespace {

struct LabelCase {
    const char *name;
    const char *before;
    const char *pluginName;
    const char *fileName;
    const wchar_t *label;
};

const LabelCase kLabels[] = {
    {"the Filters submenu", "", "KELPO Filter Example (GRANITE)", "kelexample.dll",
     L"KELPO Filter Example (GRANITE)  (kelexample.dll)"},
    {"the About item", "About ", "KELPO Filter Example (GRANITE)", "kelexample.dll",
     L"About KELPO Filter Example (GRANITE)  (kelexample.dll)"},
    {"an ampersand in the name is shown, not a mnemonic", "", "Salt & Pepper", "noise.dll",
     L"Salt && Pepper  (noise.dll)"},
    {"a name that is not ASCII", "", "Fl\xc3\xbc" "gel", "fl\xc3\xbc" "gel.dll", L"Fl\u00fcgel  (fl\u00fcgel.dll)"},
};

TEST(PluginMenuLabel, NamesThePluginAndSetsItsFileApart)
{
    for (const LabelCase &test : kLabels) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(PluginMenuLabel(test.before, test.pluginName, test.fileName), test.label);
    }
}

} // namespace

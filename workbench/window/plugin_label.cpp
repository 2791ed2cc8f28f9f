/*
 * Builds the label by doubling each '&' of the plug-in's name: "A&B" in ab.dll gives "A&&B
 * (ab.dll)".
 */
#include "window/plugin_label.h"

#include "win32/wide_text.h"

std::wstring PluginMenuLabel(const std::string &before, const std::string &pluginName, const std::string &fileName)
{
    std::string name;
    for (const char c : pluginName) {
        if (c == '&')
            name += '&';
        name += c;
    }
    return WideText(before + name + "  (" + fileName + ")");
}

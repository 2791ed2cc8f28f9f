// How a menu names a plug-in: its own name, then its file apart in
// brackets, since two plug-ins may share a name. Written out rather than in
// the accelerator column, which a submenu's arrow takes in some window
// systems, running the two together.
#pragma once

#include <string>

// `before` comes first ("About "); an '&' in the plug-in's name is shown as
// one, not taken as the item's mnemonic.
std::wstring PluginMenuLabel(const std::string &before, const std::string &pluginName, const std::string &fileName);

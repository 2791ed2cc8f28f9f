// Where the plug-in named on the command line is. A path (with a folder in
// it) is taken as it is, and so is a bare name of a file in the current
// folder, as with any other file argument. Any other bare name, with or
// without ".dll", is looked for in the folders of KELPO_PLUGIN_PATH
// (separated by ';'), then beside kelhost.exe.
#pragma once

#include <string>

// The file that `name` (UTF-8) stands for; `name` itself when it is found
// nowhere, so that loading it reports it missing.
std::string FindPlugin(const std::string &name);

// Where FindPlugin looks for a bare name, for the message of one not found.
std::string DescribePluginSearch();

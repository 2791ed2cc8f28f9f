// The input's name as a plug-in reads it: in the system's code page, as its
// interface has every text.
#pragma once

#include <string>

// `path` (UTF-8) in the code page; a name with characters that have no place
// there is given by its short form, which still opens the file, when the
// file system keeps one.
std::string PluginFileName(const std::string &path);

// Where the report goes and how it is written, so that a host that dies at
// any moment leaves either the last whole report or the one before it.
#pragma once

#include <string>

// KELPROBE_REPORT when set, otherwise kelprobe-report.json in the
// temporary folder.
std::wstring ReportPath();

// Writes `text` under a temporary name beside `path`, then renames it over
// `path`. False, with `path` as it was, when any step fails.
bool ReplaceFileWith(const std::wstring &path, const std::string &text);

// The files of a batch, from what the user named: plain files, wildcard
// patterns (`*` and `?` within a name, `**` for any number of folders),
// which kelhost expands itself since a Windows shell does not, and with -r
// whole folders. Each file keeps the path it has below what was named, so
// that the outputs can keep the same layout.
#pragma once

#include <string>
#include <vector>

struct BatchInput {
    std::string path;     // as it is read, with the separators the user wrote
    std::string relative; // below the named folder or the pattern's fixed part: "b3\\a.png"
};

// In the order named, each pattern's or folder's files in name order. False,
// with `error` set, when a name matches nothing or is a folder without -r.
bool ExpandBatchInputs(const std::vector<std::string> &names, bool recursive, std::vector<BatchInput> &inputs,
                       std::string &error);

// Whether `name` matches `pattern` (`*` and `?`), ignoring the case of ASCII letters.
bool NameMatches(const std::string &pattern, const std::string &name);

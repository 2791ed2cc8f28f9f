/*
 * Turns the names given to a batch run into a list of files. ExpandBatchInputs passes each name to
 * ExpandName, which takes it as a wildcard pattern, a folder to walk or a single file, and appends
 * to the caller's list. Each entry pairs a file's path with its path relative to where the search
 * began, or with its bare name for a single file. The first name that fails ends the work, and
 * entries added before it stay in the list.
 */
#include "cli/batch_inputs.h"

#include "cli/folders.h"
#include "image_io/image_format.h"
#include "win32/folder_files.h"
#include "win32/lower_case.h"
#include "win32/wide_text.h"

#include <windows.h>

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool HasWildcard(const std::string &text)
{
    return text.find_first_of("*?") != std::string::npos;
}

// Starts with one empty part, so the result is never empty: "a\b*" gives "a" and "b*", and a
// separator at the end gives an empty last part.
std::vector<std::string> Components(const std::string &path)
{
    std::vector<std::string> parts(1);
    for (char c : path) {
        if (IsSeparator(c))
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string Join(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    return IsSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

std::vector<std::string> NamesIn(const std::string &folder, bool folders)
{
    // An empty folder is the current one; "." serves the search only, so the paths built from the
    // names gain no ".\" in front.
    const std::wstring pattern = WideText(Join(folder.empty() ? "." : folder, "*"));
    std::vector<std::string> names;
    for (const FoundFile &entry : folders ? FoldersMatching(pattern) : FilesMatching(pattern))
        names.push_back(Utf8Text(entry.name));
    return names;
}

// The components of a pattern from `next` on, matched below `folder`;
// `relative` is the path matched so far below the pattern's fixed part.
void ExpandPattern(const std::vector<std::string> &parts, size_t next, const std::string &folder,
                   const std::string &relative, std::vector<BatchInput> &inputs)
{
    const std::string &part = parts[next];
    const bool last = next + 1 == parts.size();
    if (part == "**") {
        if (last) // "dir\**" means every file below dir
            return ExpandPattern({"**", "*"}, 0, folder, relative, inputs);
        // `**` first stands for no folder at all, then for each subfolder with `next` unchanged,
        // so it can go on to any depth: "**\*.png" finds a.png both here and in sub\deep.
        ExpandPattern(parts, next + 1, folder, relative, inputs);
        for (const std::string &sub : NamesIn(folder, true))
            ExpandPattern(parts, next, Join(folder, sub), Join(relative, sub), inputs);
        return;
    }
    // Parts before the last match folders, the last one files. Unlike WalkFolder, a pattern takes
    // files of any type that match.
    for (const std::string &name : NamesIn(folder, !last)) {
        if (!NameMatches(part, name))
            continue;
        if (last)
            inputs.push_back({Join(folder, name), Join(relative, name)});
        else
            ExpandPattern(parts, next + 1, Join(folder, name), Join(relative, name), inputs);
    }
}

// Every image file below `folder`, at any depth.
void WalkFolder(const std::string &folder, const std::string &relative, std::vector<BatchInput> &inputs)
{
    for (const std::string &name : NamesIn(folder, false))
        if (IsImageName(name))
            inputs.push_back({Join(folder, name), Join(relative, name)});
    for (const std::string &sub : NamesIn(folder, true))
        WalkFolder(Join(folder, sub), Join(relative, sub), inputs);
}

bool ExpandName(const std::string &name, bool recursive, std::vector<BatchInput> &inputs, std::string &error)
{
    const size_t before = inputs.size();
    if (HasWildcard(name)) {
        // The fixed folders before the first wildcard are where the search starts.
        const std::vector<std::string> parts = Components(name);
        size_t first = 0;
        // Ends within the list: the name has a wildcard, and no wildcard is a separator, so some
        // part holds it.
        while (!HasWildcard(parts[first]))
            ++first;
        // Each fixed part counts with its separator: "pics\old\*.png" gives 5 + 4 = 9, so the base
        // is "pics\old\", written as the user wrote it. For "*.png" it is empty, the current
        // folder.
        size_t fixedLength = 0;
        for (size_t k = 0; k < first; ++k)
            fixedLength += parts[k].size() + 1;
        const std::string base = name.substr(0, fixedLength);
        ExpandPattern(std::vector<std::string>(parts.begin() + first, parts.end()), 0, base, "", inputs);
    } else if (IsFolder(name)) {
        if (!recursive) {
            error = "'" + name + "' is a folder; use -r to take the images in it and below it";
            return false;
        }
        WalkFolder(name, "", inputs);
    } else if (recursive && !IsImageName(name) && GetFileAttributesW(WideText(name).c_str()) == INVALID_FILE_ATTRIBUTES) {
        // With -r a name that is no image file is a folder to walk; one that
        // is not there is the command's mistake, not a picture that failed.
        error = "the folder '" + name + "' does not exist";
        return false;
    } else {
        // Whether the file exists is not checked in this branch. "pics\a.png" gets the relative
        // path "a.png".
        const size_t slash = name.find_last_of("\\/");
        inputs.push_back({name, slash == std::string::npos ? name : name.substr(slash + 1)});
        return true;
    }
    // The list may hold entries of earlier names, so the test is for growth, not for emptiness.
    if (inputs.size() == before) {
        error = "no image file matches '" + name + "'";
        return false;
    }
    return true;
}

// The length of the UTF-8 character that starts at `at`.
size_t CharacterEnd(const std::string &text, size_t at)
{
    // Steps over the first byte and the continuation bytes (10xxxxxx) after it and gives the index
    // of the next character: 2 for a two-byte character at 0.
    do
        ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return at;
}

} // namespace

// Compares without regard to case, and the pattern must cover the whole name. `?` takes one UTF-8
// character, not one byte.
bool NameMatches(const std::string &pattern, const std::string &name)
{
    const std::string p = Lower(pattern);
    const std::string n = Lower(name);
    // The classic greedy match with one point to come back to: the last `*`.
    size_t i = 0, j = 0, star = std::string::npos, resume = 0;
    while (j < n.size()) {
        if (i < p.size() && p[i] == '?') {
            ++i;
            j = CharacterEnd(n, j);
        } else if (i < p.size() && p[i] == n[j]) {
            ++i;
            ++j;
        } else if (i < p.size() && p[i] == '*') {
            // The star takes nothing at first; `resume` marks where the text after it was last
            // tried.
            star = i++;
            resume = j;
        } else if (star != std::string::npos) {
            // A mismatch lets the last star take one more character. For "a*b" and "axbb" it takes
            // nothing, then "x", then "xb", after which the final b ends both.
            i = star + 1;
            j = resume = CharacterEnd(n, resume);
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" matches "a"; any other rest of the pattern means no
    // match.
    while (i < p.size() && p[i] == '*')
        ++i;
    return i == p.size();
}

bool ExpandBatchInputs(const std::vector<std::string> &names, bool recursive, std::vector<BatchInput> &inputs,
                       std::string &error)
{
    // Entries are not compared with one another, so a file that two names reach is listed twice.
    for (const std::string &name : names)
        if (!ExpandName(name, recursive, inputs, error))
            return false;
    return true;
}

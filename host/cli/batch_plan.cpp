#include "cli/batch_plan.h"

#include "cli/folders.h"
#include "image_io/image_format.h"
#include "win32/display_check.h"
#include "win32/wide_text.h"

#include <windows.h>

#include <map>
#include <set>

namespace {

std::string WithSeparator(std::string path, char separator)
{
    for (char &c : path)
        if (c == '\\' || c == '/')
            c = separator;
    return path;
}

// The input's own extension when kelhost writes that format, else that of
// the usual output (PNG) for a format that is read but not written.
std::string OutputExtension(const std::optional<ImageFormat> &format, const std::string &input)
{
    if (format)
        return ExtensionOf(*format);
    if (FormatOfPath(input))
        return input.substr(input.find_last_of('.'));
    return ExtensionOf(kUsualOutput);
}

// A dot that starts the file name is no extension: "b3\.png" stays whole, while "b3\a.png" becomes
// "b3\a". A dot in a folder name is not taken for one either.
std::string WithoutExtension(const std::string &path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1))
        return path;
    return path.substr(0, dot);
}

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A name as the file system compares it: in any case, for every letter that
// has one (NTFS, and Wine on a Unix folder, take "Ä.png" for "ä.png").
std::wstring FoldedName(const std::string &path)
{
    std::wstring wide = WideText(path);
    if (!wide.empty())
        CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    return wide;
}

} // namespace

char PrintedSeparator(const std::string &outputDir, const std::vector<std::string> &names)
{
    const size_t first = outputDir.find_first_of("\\/");
    if (first != std::string::npos)
        return outputDir[first];
    for (const std::string &name : names) {
        const size_t at = name.find_first_of("\\/");
        if (at != std::string::npos)
            return name[at];
    }
    // Under Wine the command line comes from a Unix shell, whose users write '/'.
    return RunsUnderWine() ? '/' : '\\';
}

bool PlanBatch(const std::optional<ImageFormat> &format, const std::string &outputDir, char separator,
               const std::vector<BatchInput> &inputs, std::vector<BatchItem> &items, std::string &error)
{
    std::string dir = outputDir;
    if (dir.back() != '\\' && dir.back() != '/')
        dir += separator;
    std::map<std::wstring, std::string> taken; // output, in the file system's case, to its input
    for (const BatchInput &input : inputs) {
        const std::string output =
            WithSeparator(dir + WithoutExtension(input.relative) + OutputExtension(format, input.path), separator);
        const std::string printedInput = WithSeparator(input.path, separator);
        const auto [place, added] = taken.emplace(FoldedName(output), printedInput);
        if (!added) {
            error = "'" + printedInput + "' and '" + place->second + "' would both be written to '" + output +
                    "'; nothing ran";
            return false;
        }
        items.push_back({printedInput, output});
    }
    return true;
}

// Both numbers must be at least 1. Of 7 items, shard 2 of 3 gets those at positions 1 and 4; a
// shard beyond the end of the list is empty.
std::vector<BatchItem> TakeShard(const std::vector<BatchItem> &items, unsigned index, unsigned count)
{
    std::vector<BatchItem> shard;
    for (size_t i = index - 1; i < items.size(); i += count)
        shard.push_back(items[i]);
    return shard;
}

bool MakeOutputFolders(const std::vector<BatchItem> &items, MadeFolders &folders, std::string &error)
{
    std::set<std::wstring> made;
    for (const BatchItem &item : items) {
        const std::string folder = FolderOf(item.output);
        if (folder.empty() || !made.insert(FoldedName(folder)).second)
            continue;
        if (folders.Make(folder) != ERROR_SUCCESS) {
            error = "cannot make the output folder '" + folder + "'";
            return false;
        }
    }
    return true;
}

/*
 * Maps each input to an output path by joining the output folder, the input's relative path
 * without its extension, and the extension of the target format. A map of lower-cased outputs
 * finds clashes before anything is written. PlanBatch comes first, TakeShard picks from its list,
 * and MakeOutputFolders then makes the folders for the items that are left.
 */
#include "batch_plan.h"

#include "folders.h"
#include "image_format.h"
#include "lower_case.h"

#include <windows.h>

#include <map>
#include <set>

namespace {

// Paths print with one separator: the one the output folder is written
// with, or Windows' own when it has none.
char SeparatorOf(const std::string &outputDir)
{
    const size_t first = outputDir.find_first_of("\\/");
    return first == std::string::npos ? '\\' : outputDir[first];
}

std::string WithSeparator(std::string path, char separator)
{
    for (char &c : path)
        if (c == '\\' || c == '/')
            c = separator;
    return path;
}

// The input's own extension when kelhost writes that format, else PNG's
// (a GIF, which is read but not written).
std::string OutputExtension(const std::optional<ImageFormat> &format, const std::string &input)
{
    if (format)
        return ExtensionOf(*format);
    if (FormatOfPath(input))
        return input.substr(input.find_last_of('.'));
    return ExtensionOf(ImageFormat::Png);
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


} // namespace

// The output folder must not be empty, as its last character is read. On failure items may hold
// the part planned so far, so the caller should drop it.
bool PlanBatch(const std::optional<ImageFormat> &format, const std::string &outputDir,
               const std::vector<BatchInput> &inputs, std::vector<BatchItem> &items, std::string &error)
{
    const char separator = SeparatorOf(outputDir);
    std::string dir = outputDir;
    if (dir.back() != '\\' && dir.back() != '/')
        dir += separator;
    std::map<std::string, std::string> taken; // output, in lower case, to its input
    for (const BatchInput &input : inputs) {
        const std::string output =
            WithSeparator(dir + WithoutExtension(input.relative) + OutputExtension(format, input.path), separator);
        const std::string printedInput = WithSeparator(input.path, separator);
        // Compared in lower case because Windows file names ignore case. A failed emplace leaves
        // the first entry in place, so place->second names the input that took the output earlier.
        // A file named twice clashes with itself here.
        const auto [place, added] = taken.emplace(Lower(output), printedInput);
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

bool MakeOutputFolders(const std::vector<BatchItem> &items, std::string &error)
{
    std::set<std::string> made;
    for (const BatchItem &item : items) {
        const std::string folder = FolderOf(item.output);
        // The set skips a folder already handled for an earlier item, whatever its case; an output
        // without a folder needs none.
        if (folder.empty() || !made.insert(Lower(folder)).second)
            continue;
        if (MakeFolders(folder) != ERROR_SUCCESS) {
            error = "cannot make the output folder '" + folder + "'";
            return false;
        }
    }
    return true;
}

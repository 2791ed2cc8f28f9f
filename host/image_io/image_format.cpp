/*
 * The answers here come from the rows of the format table. Lookups reduce a name or path to a
 * lower-case word and match it against each row's words. A row without a writer is still
 * recognised by IsImageName, but FormatOfName and the lists of written formats pass over it. A
 * row's first word stands for the format where just one is wanted.
 */
#include "image_io/image_format.h"

#include "image_io/format_table.h"
#include "win32/lower_case.h"

namespace {

// "a, b, c or d".
std::string AsList(const std::vector<std::string> &items)
{
    std::string list;
    // The first item is tested before the last, so a single item stands alone; two give "a or b",
    // three "a, b or c".
    for (size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return list;
}

std::string Joined(const std::vector<std::string> &items, const char *separator)
{
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i)
        joined += (i == 0 ? "" : separator) + items[i];
    return joined;
}

std::optional<std::string> ExtensionWord(const std::string &path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    // "pics.old/scan" has its only dot before the slash, so it has no extension, while "scan.PNG"
    // gives "png". Without the npos test on slash, a bare file name would be rejected, as npos is
    // greater than any dot position.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    return Lower(path.substr(dot + 1));
}

// Expects a lower-case word, as the comparison is exact; the result points at the table's own row,
// or is null.
const ImageFormatRow *RowOfWord(const std::string &word)
{
    for (const ImageFormatRow &row : ImageFormats())
        for (const std::string &known : row.words)
            if (word == known)
                return &row;
    return nullptr;
}

std::vector<std::string> WrittenFirstWords()
{
    std::vector<std::string> words;
    for (const ImageFormatRow &row : ImageFormats())
        if (row.writer != nullptr)
            words.push_back(row.words.front());
    return words;
}

} // namespace

std::vector<ImageFormat> ImageFormatsInOrder()
{
    std::vector<ImageFormat> formats;
    for (const ImageFormatRow &row : ImageFormats())
        formats.push_back(row.format);
    return formats;
}

bool IsWritten(ImageFormat format)
{
    return RowOf(format).writer != nullptr;
}

const std::vector<std::string> &ExtensionsOf(ImageFormat format)
{
    return RowOf(format).words;
}

std::optional<ImageFormat> FormatOfName(const std::string &name)
{
    const ImageFormatRow *row = RowOfWord(Lower(name));
    if (row == nullptr || row->writer == nullptr)
        return std::nullopt;
    return row->format;
}

std::optional<ImageFormat> FormatOfPath(const std::string &path)
{
    const std::optional<std::string> word = ExtensionWord(path);
    return word ? FormatOfName(*word) : std::nullopt;
}

bool IsImageName(const std::string &path)
{
    // Asks the table directly and not through FormatOfName, so formats with no writer count too.
    const std::optional<std::string> word = ExtensionWord(path);
    return word && RowOfWord(*word) != nullptr;
}

const char *ExtensionOf(ImageFormat format)
{
    // Built once and kept, so the pointer returned below stays valid after the call.
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> dotted;
        for (const ImageFormatRow &row : ImageFormats())
            dotted.push_back("." + row.words.front());
        return dotted;
    }();
    // The row's position in the table is the index, which holds because `extensions` was filled in
    // table order.
    return extensions[static_cast<size_t>(&RowOf(format) - ImageFormats().data())].c_str();
}

const char *FormatName(ImageFormat format)
{
    return RowOf(format).name;
}

std::string ReadFormatNames()
{
    std::vector<std::string> names;
    for (const ImageFormatRow &row : ImageFormats())
        names.push_back(row.name);
    return AsList(names);
}

std::vector<std::string> WrittenFormatWords()
{
    std::vector<std::string> words;
    for (const ImageFormatRow &row : ImageFormats())
        if (row.writer != nullptr)
            words.insert(words.end(), row.words.begin(), row.words.end());
    return words;
}

std::string WrittenFormatChoices()
{
    return AsList(WrittenFirstWords());
}

std::string WrittenFormatChoices(const char *separator)
{
    return Joined(WrittenFirstWords(), separator);
}

std::string WrittenExtensions()
{
    std::vector<std::string> extensions;
    for (const std::string &word : WrittenFormatWords())
        extensions.push_back("." + word);
    return AsList(extensions);
}

std::string UsualOutputForUnwritten()
{
    std::vector<std::string> unwritten;
    for (const ImageFormatRow &row : ImageFormats())
        if (row.writer == nullptr)
            unwritten.push_back(row.name);
    // Without this, an empty list would leave "PNG for " with nothing after it.
    if (unwritten.empty())
        return {};
    return std::string(FormatName(kUsualOutput)) + " for " + AsList(unwritten);
}

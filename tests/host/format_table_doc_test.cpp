// The reference page's tables of formats are the host's table of formats:
// the same formats in the same order, each written with the extensions the
// host takes (or not written at all), and what each output keeps as the
// host's notes decide it.
#include "image_io/format_table.h"
#include "tests/support/host_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using Table = std::vector<std::vector<std::string>>;

std::string Trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::string> CellsOf(const std::string &line)
{
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream row(line.substr(1)); // past the leading '|'
    while (std::getline(row, cell, '|'))
        cells.push_back(Trimmed(cell));
    return cells;
}

// The rows of the first table under the heading `heading`, its header
// first and its separator line left out; empty when there is none.
Table TableUnder(const std::string &page, const std::string &heading)
{
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line) && line != heading) {
    }
    Table table;
    while (std::getline(lines, line) && (table.empty() || line.rfind("|", 0) == 0)) {
        if (line.rfind("|---", 0) == 0 || line.rfind("|", 0) != 0)
            continue;
        table.push_back(CellsOf(line));
    }
    return table;
}

std::string ReferencePage()
{
    return FileBytes(KELPO_DOC_PATH);
}

// "`.jpg`, `.jpeg`", as the written column starts for a format written.
std::string QuotedExtensions(const ImageFormatRow &row)
{
    std::string list;
    for (const std::string &word : row.words)
        list += (list.empty() ? "`." : ", `.") + word + "`";
    return list;
}

TEST(FormatTableDoc, TheImageFormatsTableIsTheHostsTable)
{
    const std::string page = ReferencePage();
    ASSERT_FALSE(page.empty()) << "cannot read " << KELPO_DOC_PATH;
    const Table table = TableUnder(page, "## Image formats");
    ASSERT_EQ(table.size(), ImageFormats().size() + 1) << "rows of the table under \"## Image formats\"";
    for (size_t i = 0; i < ImageFormats().size(); ++i) {
        const ImageFormatRow &row = ImageFormats()[i];
        const std::vector<std::string> &cells = table[i + 1];
        SCOPED_TRACE(row.name);
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[0], row.name);
        if (row.writer != nullptr)
            EXPECT_EQ(cells[2].substr(0, cells[2].find(':')), QuotedExtensions(row)) << cells[2];
        else
            EXPECT_EQ(cells[2], "not written");
    }
}

// The pieces whose notes follow the table's word alone: a cell that says
// "kept" is a piece the host writes, any other a piece it notes.
TEST(FormatTableDoc, WhatEachFormatKeepsIsWhatTheTableHolds)
{
    const Table table = TableUnder(ReferencePage(), "## What each format keeps");
    ASSERT_FALSE(table.empty()) << "no table under \"## What each format keeps\" in " << KELPO_DOC_PATH;
    const std::vector<std::string> &header = table.front();
    std::vector<std::string> written;
    for (const ImageFormatRow &row : ImageFormats())
        if (row.writer != nullptr)
            written.push_back(row.name);
    std::vector<std::string> columns(header.begin() + 1, header.end());
    std::sort(written.begin(), written.end());
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(columns, written) << "the columns are the formats written";

    const struct {
        const char *piece;
        FormatHolds holds;
    } pieces[] = {
        {"palette transparency", kHoldsPaletteAlpha},
        {"colour profile (ICC)", kHoldsProfile},
        {"EXIF", kHoldsExif},
        {"XMP", kHoldsXmp},
        {"IPTC", kHoldsIptc},
        {"a PNG's text chunks", kHoldsTexts},
    };
    for (const auto &piece : pieces) {
        SCOPED_TRACE(piece.piece);
        const auto found = std::find_if(table.begin(), table.end(),
                                        [&](const std::vector<std::string> &cells) { return cells[0] == piece.piece; });
        ASSERT_NE(found, table.end());
        ASSERT_EQ(found->size(), header.size());
        for (size_t column = 1; column < header.size(); ++column) {
            const ImageFormatRow *row = nullptr;
            for (const ImageFormatRow &candidate : ImageFormats())
                if (header[column] == candidate.name)
                    row = &candidate;
            ASSERT_NE(row, nullptr) << header[column];
            const std::string &cell = (*found)[column];
            EXPECT_EQ(cell.rfind("kept", 0) == 0, Holds(row->format, piece.holds)) << header[column] << ": " << cell;
        }
    }
}

} // namespace

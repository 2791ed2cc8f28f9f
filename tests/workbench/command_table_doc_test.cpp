// The scripts' table in docs/workbench.md is the command table's script
// verbs: each line the table shows starts with a verb of the table, and
// every verb is shown, in the table's order.
#include "window/command_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The first cells of the table under `heading`, past its header row.
std::vector<std::string> FirstCellsUnder(std::istream &page, const std::string &heading)
{
    std::string line;
    while (std::getline(page, line) && line != heading) {
    }
    std::vector<std::string> cells;
    bool header = true;
    while (std::getline(page, line) && (cells.empty() || line.rfind("|", 0) == 0)) {
        if (line.rfind("|", 0) != 0 || line.rfind("|---", 0) == 0)
            continue;
        if (!std::exchange(header, false))
            cells.push_back(line.substr(1, line.find('|', 1) - 1));
    }
    return cells;
}

// The `quoted` lines of a cell.
std::vector<std::string> QuotedIn(const std::string &cell)
{
    std::vector<std::string> quoted;
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
        const size_t close = cell.find('`', open + 1);
        if (close == std::string::npos)
            break;
        quoted.push_back(cell.substr(open + 1, close - open - 1));
        open = close;
    }
    return quoted;
}

bool StartsWithWords(const std::string &line, const std::string &words)
{
    return line.compare(0, words.size(), words) == 0 && (line.size() == words.size() || line[words.size()] == ' ');
}

TEST(CommandTableDoc, TheScriptsTableShowsTheVerbsOfTheCommandTable)
{
    std::vector<std::string> verbs;
    for (const CommandRow &row : CommandRows())
        if (row.scriptWords != nullptr)
            verbs.push_back(row.scriptWords);

    std::ifstream page(KELPO_DOC_PATH, std::ios::binary);
    ASSERT_TRUE(page) << "cannot read " << KELPO_DOC_PATH;
    std::vector<std::string> shown;
    for (const std::string &cell : FirstCellsUnder(page, "## Scripts")) {
        for (const std::string &line : QuotedIn(cell)) {
            std::string verb;
            for (const std::string &known : verbs)
                if (StartsWithWords(line, known))
                    verb = known;
            EXPECT_FALSE(verb.empty()) << "the docs show a line of no verb of the table: " << line;
            if (!verb.empty() && (shown.empty() || shown.back() != verb))
                shown.push_back(verb);
        }
    }
    EXPECT_EQ(shown, verbs);
}

} // namespace

// The list of what the checker snapshots is the one source of the table in
// docs/checker.md, and every kind of resource the checker counts has its row.
#include "check/harness/resource_ledger.h"
#include "check/harness/watched_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Compares the documentation page with the array kWatchedState, so that neither changes without
// the other. One helper cuts the table out of the page as text; the first test counts its rows and
// looks up the row built from each array entry. The second test needs no page: it looks for the
// name KindNames gives a kind among the array's `what` texts.
std::string WatchedTable()
{
    std::ifstream file(KELPO_DOC_PATH, std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t begin = page.find("| what | compared |\n");
    if (begin == std::string::npos)
        return std::string();
    // The + 1 keeps the newline that ends the last row; without it the lookup of that row, which
    // ends in a newline, would fail.
    return page.substr(begin, page.find("\n\n", begin) - begin + 1);
}

TEST(WatchedState, ThePageShowsTheTableRowForRow)
{
    const std::string table = WatchedTable();
    ASSERT_FALSE(table.empty()) << "no table of what is snapshotted in " KELPO_DOC_PATH;
    size_t rows = 0;
    for (size_t at = table.find("\n| "); at != std::string::npos; at = table.find("\n| ", at + 1))
        ++rows;
    // The count catches a row left in the page after its array entry is gone, which the lookups
    // below would miss.
    EXPECT_EQ(rows, kWatchedStateCount) << table;
    for (size_t i = 0; i < kWatchedStateCount; ++i) {
        const std::string row = std::string("| ") + kWatchedState[i].what + " | " + kWatchedState[i].compared + " |\n";
        EXPECT_NE(table.find(row), std::string::npos) << "missing from " KELPO_DOC_PATH ": " << row;
    }
}

TEST(WatchedState, EveryCountedKindHasItsRow)
{
    // Written out by hand: a new kind is checked only once it is added here.
    const ResourceKind kinds[] = {ResourceKind::Image,        ResourceKind::Palette,     ResourceKind::GdiObject,
                                  ResourceKind::DeviceContext, ResourceKind::LocalMemory, ResourceKind::HeapMemory,
                                  ResourceKind::KernelObject, ResourceKind::RegistryKey, ResourceKind::Timer,
                                  ResourceKind::WindowHook,   ResourceKind::WindowClass};
    for (ResourceKind kind : kinds) {
        const std::string plural = KindNames(kind);
        bool found = false;
        for (size_t i = 0; i < kWatchedStateCount; ++i)
            found = found || plural == kWatchedState[i].what;
        EXPECT_TRUE(found) << plural;
    }
}

} // namespace

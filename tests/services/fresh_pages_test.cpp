// Mapping a new image's pages ahead of a copy leaves every byte as it was,
// reaches no byte outside the memory it is given, and leaves each page of
// that memory mapped. Both ways are checked: in locked runs, and the page by
// page touch a process falls back on when it may not lock.
#include "kernels/fresh_pages.h"

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t kPage = 4096;

const struct {
    const char *name;
    void (*map)(void *, size_t);
} kWays[] = {
    {"MapPagesInOrder", MapPagesInOrder},
    {"TouchPagesInOrder", TouchPagesInOrder},
};

// Usable pages between two that may not be touched at all, so that a word
// touched past either end crashes.
class FencedPages {
public:
    explicit FencedPages(size_t usablePages)
        : usablePages_(usablePages),
          base_(static_cast<BYTE *>(VirtualAlloc(nullptr, (usablePages + 2) * kPage, MEM_COMMIT | MEM_RESERVE,
                                                 PAGE_READWRITE)))
    {
        DWORD old = 0;
        if (base_ != nullptr) {
            VirtualProtect(base_, kPage, PAGE_NOACCESS, &old);
            VirtualProtect(usable() + usablePages * kPage, kPage, PAGE_NOACCESS, &old);
        }
    }
    ~FencedPages() { VirtualFree(base_, 0, MEM_RELEASE); }
    FencedPages(const FencedPages &) = delete;
    FencedPages &operator=(const FencedPages &) = delete;

    bool made() const { return base_ != nullptr; }
    BYTE *usable() const { return base_ + kPage; }
    size_t usableBytes() const { return usablePages_ * kPage; }

private:
    size_t usablePages_;
    BYTE *base_;
};

BYTE Pattern(size_t i)
{
    return static_cast<BYTE>(i * 37 + 11);
}

// Whether each page from `first` on is in the process's working set.
std::vector<bool> Mapped(const BYTE *first, size_t pages)
{
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> info(pages);
    for (size_t i = 0; i < pages; ++i)
        info[i].VirtualAddress = const_cast<BYTE *>(first + i * kPage);
    std::vector<bool> mapped(pages, false);
    if (QueryWorkingSetEx(GetCurrentProcess(), info.data(), DWORD(pages * sizeof info[0])))
        for (size_t i = 0; i < pages; ++i)
            mapped[i] = info[i].VirtualAttributes.Valid != 0;
    return mapped;
}

TEST(FreshPages, KeepEveryByteAndStayInside)
{
    const struct {
        size_t skip;  // bytes from the first usable page's start
        size_t bytes; // mapped from there
    } cases[] = {
        {0, 0},        {0, 1},        {0, 3},        {0, 4},        {1, 4},        {3, 5},
        {0, kPage},    {2, kPage},    {0, 3 * kPage}, {1, 3 * kPage - 1}, {3, 3 * kPage - 3}, {kPage - 2, 2 * kPage + 2},
        {0, 40 * kPage}, {5, 40 * kPage - 5}, // past one locked run
    };
    for (const auto &way : kWays)
        for (const auto &c : cases) {
            const std::string name = std::string(way.name) + " from byte " + std::to_string(c.skip) + ", " +
                                     std::to_string(c.bytes) + " bytes";
            FencedPages pages(40);
            ASSERT_TRUE(pages.made()) << name;
            BYTE *memory = pages.usable();
            for (size_t i = 0; i < pages.usableBytes(); ++i)
                memory[i] = Pattern(i);

            way.map(memory + c.skip, c.bytes);

            size_t changed = 0;
            for (size_t i = 0; i < pages.usableBytes(); ++i)
                changed += memory[i] != Pattern(i);
            EXPECT_EQ(changed, 0u) << name;
        }
}

TEST(FreshPages, MapEveryPageTheyAreGiven)
{
    constexpr size_t kPages = 80; // 320 KB: a few locked runs and a part of one
    const struct {
        size_t skip;  // bytes from the first page's start
        size_t bytes; // mapped from there; every page holds at least 8 of them
    } cases[] = {
        {0, kPages * kPage},
        {kPage - 8, 8 + 70 * kPage + 8},
        {3 * kPage + 100, 33 * kPage},
    };
    for (const auto &way : kWays)
        for (const auto &c : cases) {
            const std::string name = std::string(way.name) + " from byte " + std::to_string(c.skip) + ", " +
                                     std::to_string(c.bytes) + " bytes";
            FencedPages pages(kPages);
            ASSERT_TRUE(pages.made()) << name;
            const size_t first = c.skip / kPage;
            const size_t last = (c.skip + c.bytes - 1) / kPage;
            const std::vector<bool> before = Mapped(pages.usable(), kPages);
            ASSERT_EQ(std::count(before.begin(), before.end(), true), 0) << name << ": pages mapped before";

            way.map(pages.usable() + c.skip, c.bytes);

            const std::vector<bool> after = Mapped(pages.usable(), kPages);
            for (size_t page = first; page <= last; ++page)
                EXPECT_TRUE(after[page]) << name << ": page " << page << " not mapped";
        }
}

} // namespace

// Touching a new image's pages leaves every byte as it was and reaches no
// byte outside the memory it is given: the memory sits between two pages
// that may not be touched at all, so a word touched past either end crashes.
#include "fresh_pages.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kUsablePages = 3;

class FencedPages {
public:
    FencedPages()
        : base_(static_cast<BYTE *>(VirtualAlloc(nullptr, (kUsablePages + 2) * kPage, MEM_COMMIT | MEM_RESERVE,
                                                 PAGE_READWRITE)))
    {
        DWORD old = 0;
        if (base_ != nullptr) {
            VirtualProtect(base_, kPage, PAGE_NOACCESS, &old);
            VirtualProtect(usable() + kUsablePages * kPage, kPage, PAGE_NOACCESS, &old);
        }
    }
    ~FencedPages() { VirtualFree(base_, 0, MEM_RELEASE); }
    FencedPages(const FencedPages &) = delete;
    FencedPages &operator=(const FencedPages &) = delete;

    bool made() const { return base_ != nullptr; }
    BYTE *usable() const { return base_ + kPage; }

private:
    BYTE *base_;
};

BYTE Pattern(size_t i)
{
    return static_cast<BYTE>(i * 37 + 11);
}

TEST(TouchPagesInOrder, KeepsEveryByteAndStaysInside)
{
    const struct {
        size_t skip;  // bytes from the first usable page's start
        size_t bytes; // touched from there
    } cases[] = {
        {0, 0},        {0, 1},        {0, 3},        {0, 4},        {1, 4},        {3, 5},
        {0, kPage},    {2, kPage},    {0, 3 * kPage}, {1, 3 * kPage - 1}, {3, 3 * kPage - 3}, {kPage - 2, 2 * kPage + 2},
    };
    for (const auto &c : cases) {
        const std::string name = "from byte " + std::to_string(c.skip) + ", " + std::to_string(c.bytes) + " bytes";
        FencedPages pages;
        ASSERT_TRUE(pages.made()) << name;
        BYTE *memory = pages.usable();
        for (size_t i = 0; i < kUsablePages * kPage; ++i)
            memory[i] = Pattern(i);

        TouchPagesInOrder(memory + c.skip, c.bytes);

        size_t changed = 0;
        for (size_t i = 0; i < kUsablePages * kPage; ++i)
            changed += memory[i] != Pattern(i);
        EXPECT_EQ(changed, 0u) << name;
    }
}

} // namespace

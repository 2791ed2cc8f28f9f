// The entry points as a host finds them: by name and by ordinal, the same.
#include "tests/support/plugin_under_test.h"
#include "win32/message_box_watcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(Exports, NamesAndOrdinalsNameTheSameEntryPoints)
{
    const struct {
        const char *name;
        WORD ordinal;
    } entries[] = {{"kelGetPluginHeader", 1}, {"kelGetFilterHeader", 2}, {"kelGetFilter", 3}};
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.name);
        FARPROC byName = ExportNamed(entry.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName, ExportAt(entry.ordinal));
    }
    EXPECT_EQ(ExportAt(4), nullptr);
}

TEST(Exports, DecoratedNamesAreNotExported)
{
    EXPECT_EQ(ExportNamed("_kelGetPluginHeader@0"), nullptr);
    EXPECT_EQ(ExportNamed("kelGetFilterHeader@4"), nullptr);
}

// Calls a function with `arguments` zero arguments of 32 bits through a few
// bytes of machine code, and answers how many bytes of them the callee left
// on the stack: 0 for one that removes its own (the standard Windows
// convention), 4 per argument for one that leaves them to the caller. A call
// from C++ would hide the difference: the compiler's frame restores the stack.
class StackProbe {
public:
    explicit StackProbe(int arguments)
    {
        std::vector<BYTE> code = {
            0x8B, 0x44, 0x24, 0x04, // mov eax, [esp+4]   the function to call
            0x56,                   // push esi
            0x89, 0xE6,             // mov esi, esp
        };
        for (int i = 0; i < arguments; ++i)
            code.insert(code.end(), {0x6A, 0x00}); // push 0
        code.insert(code.end(), {
            0xFF, 0xD0,             // call eax
            0x89, 0xF0,             // mov eax, esi
            0x29, 0xE0,             // sub eax, esp       the bytes still pushed
            0x89, 0xF4,             // mov esp, esi
            0x5E,                   // pop esi
            0xC3,                   // ret
        });
        memory_ = VirtualAlloc(nullptr, code.size(), MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
        if (memory_ == nullptr)
            throw std::runtime_error("no executable memory for the stack probe");
        std::memcpy(memory_, code.data(), code.size());
        FlushInstructionCache(GetCurrentProcess(), memory_, code.size());
    }
    ~StackProbe() { VirtualFree(memory_, 0, MEM_RELEASE); }
    StackProbe(const StackProbe &) = delete;
    StackProbe &operator=(const StackProbe &) = delete;

    uint32_t BytesLeftBy(const void *function) const
    {
        return reinterpret_cast<uint32_t(__cdecl *)(const void *)>(memory_)(function);
    }

private:
    void *memory_ = nullptr;
};

TEST(Exports, EveryBoundaryFunctionRemovesItsOwnArguments)
{
    MessageBoxWatcher watcher(IDOK); // the About hook shows its box
    struct Case {
        std::string name;
        const void *function;
        int arguments;
    };
    std::vector<Case> cases = {
        {"kelGetPluginHeader", reinterpret_cast<const void *>(ExportNamed("kelGetPluginHeader")), 0},
        {"kelGetFilterHeader", reinterpret_cast<const void *>(ExportNamed("kelGetFilterHeader")), 1},
        {"kelGetFilter", reinterpret_cast<const void *>(ExportNamed("kelGetFilter")), 1},
    };
    for (uint32_t i = 0; i < Plugin().filterCount(); ++i) {
        const kelFilterHeader &filter = Plugin().filterHeader(i);
        // A null context: refused at once, with nothing to show.
        cases.push_back({std::string(filter.id) + " filterProc", reinterpret_cast<const void *>(filter.filterProc), 1});
        cases.push_back({std::string(filter.id) + " aboutProc", reinterpret_cast<const void *>(filter.aboutProc), 2});
        if (filter.paramBlock != nullptr && filter.paramBlock->dialogCloseProc != nullptr)
            cases.push_back({std::string(filter.id) + " dialogCloseProc",
                             reinterpret_cast<const void *>(filter.paramBlock->dialogCloseProc), 2});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.function, nullptr);
        EXPECT_EQ(StackProbe(c.arguments).BytesLeftBy(c.function), 0u);
    }
}

} // namespace

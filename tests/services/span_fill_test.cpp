// The strip fill against the plain loop, through the cache and past it:
// spans of every length around a 64-byte line and a 16-byte block, from
// every start within a line, several to a strip, the same bytes set and
// nothing outside them written.
#include "kernels/span_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const struct {
    const char *name;
    FillStores stores;
} kStores[] = {{"through the cache", FillStores::ThroughCache}, {"past the cache", FillStores::PastCache}};

TEST(SpanFill, SetsExactlyTheSpansBytesAtEveryLengthAndStart)
{
    std::mt19937 random(21);
    constexpr size_t kGuard = 64;
    for (const auto &stores : kStores) {
        for (size_t count : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 127u, 128u, 129u, 200u, 4095u}) {
            for (size_t start : {0u, 1u, 15u, 16u, 33u, 48u, 63u}) {
                SCOPED_TRACE(std::string(stores.name) + ", count " + std::to_string(count) + ", start byte " +
                             std::to_string(start));
                // Three spans a row apart, each `start` bytes into a 64-byte line.
                const size_t rowBytes = (start + count + 2 * kGuard + 63) / 64 * 64;
                std::vector<BYTE> storage(64 + 3 * rowBytes);
                for (BYTE &byte : storage)
                    byte = static_cast<BYTE>(random());
                const size_t base = (64 - reinterpret_cast<uintptr_t>(storage.data()) % 64) % 64;
                std::vector<BYTE> plain = storage;

                ByteSpan spans[3];
                for (size_t row = 0; row < 3; ++row) {
                    const size_t first = base + row * rowBytes + kGuard + start;
                    spans[row] = {storage.data() + first, count};
                    for (size_t k = 0; k < count; ++k)
                        plain[first + k] = 0x5C;
                }
                FillSpans(spans, 3, 0x5C, stores.stores);
                for (size_t offset = 0; offset < storage.size(); ++offset)
                    ASSERT_EQ(int(storage[offset]), int(plain[offset])) << "byte " << offset;
            }
        }
    }
}

TEST(SpanFill, PicturesPastTheNamedSizeAreFilledPastTheCache)
{
    EXPECT_EQ(FillStoresFor(0), FillStores::ThroughCache);
    EXPECT_EQ(FillStoresFor(kFillPastCacheBytes), FillStores::ThroughCache);
    EXPECT_EQ(FillStoresFor(kFillPastCacheBytes + 1), FillStores::PastCache);
}

} // namespace

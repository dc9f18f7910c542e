/*
 * Checks BitManager, a set of bits addressed by index, and its createButtonVector factory, which
 * builds a 45-bit set from a list of ids. Bits are changed singly or by list, and bitsSetUpTo then
 * reads the whole state back for comparison with an expected set. Indices outside the storage must
 * be ignored on both writing and reading.
 */
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/BitManager.h"

namespace {

// Asks getBit about each index below the limit. The limit may exceed the capacity, which also
// tests that reads past the end give false.
std::set<std::uint32_t> bitsSetUpTo(const BitManager& bits, std::uint32_t limit) {
    std::set<std::uint32_t> result;
    for (std::uint32_t i = 0; i < limit; ++i)
        if (bits.getBit(i)) result.insert(i);
    return result;
}

TEST(BitManager, ButtonVectorHoldsExactlyTheListedIds) {
    struct Case {
        std::vector<std::uint32_t> ids;
        std::set<std::uint32_t> expected;
    };
    // With a capacity of 45 the valid ids are 0 to 44, so 44 is the last one kept and 45 the first
    // one dropped.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}},
        {{}, {}},
        {{44, 0, 44, 7, 0}, {0, 7, 44}},  // repeats and order do not matter
        {{45, 3, 1000, 0xffffffffu}, {3}},  // ids outside the set are ignored
    };
    for (const Case& c : cases) {
        const BitManagerPtr bits = BitManager::createButtonVector(c.ids.data(), std::int32_t(c.ids.size()));
        EXPECT_EQ(bits->capacity(), 45u);
        // Look past the end too: nothing beyond the capacity reads as set.
        EXPECT_EQ(bitsSetUpTo(*bits, 200), c.expected) << "first id " << (c.ids.empty() ? -1 : int(c.ids[0]));
        EXPECT_EQ(bitsSetUpTo(*BitManager::createButtonVector(c.ids), 200), c.expected);
    }
}

TEST(BitManager, ListsAddAndClearOnlyTheirOwnBits) {
    BitManager bits(45);
    const std::uint32_t initial[] = {1, 2, 40};
    bits.setBit(initial, 3);
    // 2 is set already; setting it again leaves it set, so the result is the union of both lists.
    const std::uint32_t added[] = {3, 4, 2};
    bits.setBit(added, 3);
    EXPECT_EQ(bitsSetUpTo(bits, 45), (std::set<std::uint32_t>{1, 2, 3, 4, 40}));

    // 10 was never set, and clearing it must neither set it nor disturb its neighbours.
    const std::uint32_t cleared[] = {2, 4, 10};
    bits.resetBit(cleared, 3);
    EXPECT_EQ(bitsSetUpTo(bits, 45), (std::set<std::uint32_t>{1, 3, 40}));

    bits.resetBit(40);
    bits.setBit(0);
    EXPECT_EQ(bitsSetUpTo(bits, 45), (std::set<std::uint32_t>{0, 1, 3}));
}

TEST(BitManager, IndicesOutsideTheStorageAreIgnored) {
    BitManager bits(10);
    EXPECT_EQ(bitsSetUpTo(bits, 10), std::set<std::uint32_t>{});

    // A larger capacity set afterwards does not widen what may be written.
    bits.setCapacity(1000);
    EXPECT_EQ(bits.capacity(), 1000u);
    bits.setBit(999);
    // 10 is the first index past storage built for 10 bits, although the reported capacity is now
    // 1000.
    bits.setBit(10);
    bits.setBit(0xffffffffu);
    bits.resetBit(500);
    const std::uint32_t outside[] = {10, 64, 999};
    bits.setBit(outside, 3);
    EXPECT_FALSE(bits.getBit(999));
    EXPECT_FALSE(bits.getBit(0xffffffffu));
    EXPECT_EQ(bitsSetUpTo(bits, 1000), std::set<std::uint32_t>{});

    // A negative count or a missing list changes nothing.
    const std::uint32_t some[] = {1, 2};
    // Both values would fit the storage, so the negative count alone keeps them from being set.
    bits.setBit(some, -1);
    bits.setBit(nullptr, 5);
    EXPECT_EQ(bitsSetUpTo(bits, 10), std::set<std::uint32_t>{});
    EXPECT_EQ(bitsSetUpTo(*BitManager::createButtonVector(nullptr, 3), 45), std::set<std::uint32_t>{});

    // With no storage at all, even index 0 is outside.
    BitManager none(0);
    none.setBit(0);
    EXPECT_FALSE(none.getBit(0));
}

}  // namespace

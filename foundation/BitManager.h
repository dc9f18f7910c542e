#pragma once

// A fixed-capacity set of bits, one per toolbar button id. Screen descriptions hold two of
// them (the toolbar's and the top toolbar's buttons); the toolbar asks each id it knows.
// Up to 64 bits (every button set) live inside the object: a screen record's set costs no
// allocation of its own beyond the object.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

class BitManager;
using BitManagerPtr = std::shared_ptr<BitManager>;

class BitManager {
public:
    // Ids 0 to 44: the toolbar's button ids run from 1 to 44.
    static constexpr std::uint32_t buttonCapacity = 45;

    // A set of `capacity` bits, all clear.
    explicit BitManager(std::uint32_t capacity);

    // A set of capacity 45 in which exactly the listed ids are set. A negative length or a
    // null list gives an empty set.
    static BitManagerPtr createButtonVector(const std::uint32_t* buttonIds, std::int32_t length);
    static BitManagerPtr createButtonVector(std::span<const std::uint32_t> buttonIds);
    static BitManagerPtr createButtonVector(std::initializer_list<std::uint32_t> buttonIds) {
        return createButtonVector(std::span<const std::uint32_t>(buttonIds.begin(), buttonIds.size()));
    }

    // An index outside the set is ignored: nothing outside the set's storage is touched.
    void setBit(std::uint32_t index);
    void resetBit(std::uint32_t index);
    // Each listed bit, in list order.
    void setBit(const std::uint32_t* indices, std::int32_t length);
    void resetBit(const std::uint32_t* indices, std::int32_t length);
    // False for an index outside the set.
    bool getBit(std::uint32_t index) const;

    // The number of bits the set was created with. Setting it later does not resize the
    // storage, so it never widens what setBit may write.
    std::uint32_t capacity() const { return capacity_; }
    void setCapacity(std::uint32_t capacity) { capacity_ = capacity; }

private:
    static constexpr std::uint32_t inlineBits = 64;

    void assign(const std::uint32_t* indices, std::int32_t length, bool value);
    void assign(std::uint32_t index, bool value);

    std::uint32_t capacity_;
    // The bits the storage holds: the capacity given at creation.
    std::uint32_t storedBits_;
    std::uint64_t inline_ = 0;
    // Only for more than inlineBits bits.
    std::vector<std::uint64_t> spilled_;
};
